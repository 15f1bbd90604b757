// A fresh LISP namespace and an empty command line for every test, and a readable form of
// result-buffer chains so tables of cases can state them.
#pragma once

#include "ed/transcript.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::wstring describeChain(const resbuf* rb) {
    std::wstring out;
    wchar_t buffer[128];
    for (; rb; rb = rb->rbnext) {
        if (!out.empty()) {
            out += L' ';
        }
        switch (rb->restype) {
        case RTLB:
            out += L"LB";
            break;
        case RTLE:
            out += L"LE";
            break;
        case RTDOTE:
            out += L"DOTE";
            break;
        case RTNIL:
            out += L"NIL";
            break;
        case RTT:
            out += L"T";
            break;
        case RTSHORT:
            out += L"SHORT:" + std::to_wstring(rb->resval.rint);
            break;
        case RTLONG:
            out += L"LONG:" + std::to_wstring(rb->resval.rlong);
            break;
        case RTREAL:
            std::swprintf(buffer, 128, L"REAL:%g", rb->resval.rreal);
            out += buffer;
            break;
        case RTSTR:
            out += L"STR:" + std::wstring(rb->resval.rstring);
            break;
        case RTENAME:
            out += L"ENAME:" + std::to_wstring(rb->resval.rlname[0]);
            break;
        case RTPICKS:
            out += L"PICKS:" + std::to_wstring(rb->resval.rlname[0]);
            break;
        case RTPOINT:
        case RT3DPOINT:
            std::swprintf(buffer, 128, L"%ls:%g,%g,%g",
                          rb->restype == RTPOINT ? L"POINT" : L"3DPOINT", rb->resval.rpoint[0],
                          rb->resval.rpoint[1], rb->resval.rpoint[2]);
            out += buffer;
            break;
        default:
            out += L"CODE:" + std::to_wstring(rb->restype);
            break;
        }
    }
    return out;
}

// One program of a table: the prin1 form of its last value ("ERROR" after an error) and what
// it wrote on the command line.
struct LispCase {
    const wchar_t* program;
    const wchar_t* value;
    const wchar_t* printed = L"";
};

class LispTest : public ::testing::Test {
protected:
    void SetUp() override {
        lispSelectNamespace(this);
        HostTranscript::instance().clear();
    }
    void TearDown() override { lispDropNamespace(this); }

    // The value of the last form as prin1 shows it, or "ERROR" after an error.
    std::wstring run(const std::wstring& text) {
        LispOutcome outcome = lispEvaluate(text);
        return outcome.ok ? outcome.value : L"ERROR";
    }
    std::wstring output() { return HostTranscript::instance().takeNew(); }
    void check(const LispCase* begin, const LispCase* end) {
        for (const LispCase* c = begin; c != end; ++c) {
            EXPECT_EQ(run(c->program), c->value) << c->program;
            EXPECT_EQ(output(), c->printed) << c->program;
        }
    }
    template <size_t N> void check(const LispCase (&cases)[N]) { check(cases, cases + N); }
};
