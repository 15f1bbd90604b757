// Files as LISP values: open, close, reading and writing lines and characters, the output
// functions' optional file, and finding files on the host's support path.
#include "db/dbmain.h"
#include "ed/aced.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <cstdio>
#include <cwctype>

namespace lisp {

// Text in files is UTF-8; a line ends with "\n", and a "\r" before it is dropped.
struct LispFile {
    std::wstring name; // as given to open
    // Null once close() has run, which is how openFileArg recognizes a closed file.
    std::FILE* handle = nullptr;
    // Set for append as well as write mode, since a file is open in one direction only.
    bool forWriting = false;

    LispFile() = default;
    // A copy would hold the same handle and fclose it a second time.
    LispFile(const LispFile&) = delete;
    LispFile& operator=(const LispFile&) = delete;
    ~LispFile() { close(); }

    // Clearing the handle makes a second call do nothing, so an explicit CLOSE followed by the
    // destructor closes the stream once.
    void close() {
        if (handle) {
            std::fclose(handle);
            handle = nullptr;
        }
    }
};

namespace {

constexpr int kMaxFoundPath = 4096;

LispFile& fileArg(const Value& v) {
    if (!isType(v, Type::File)) {
        badArgument(L"filep", v);
    }
    return *v->file;
}

// Checks type, then open state, then direction, so the handle callers get is not null and was
// opened for the kind of access they asked for.
LispFile& openFileArg(const Value& v, bool writing) {
    LispFile& file = fileArg(v);
    if (!file.handle) {
        throw LispError(L"bad argument value: file closed: " + prin1Text(v));
    }
    if (file.forWriting != writing) {
        throw LispError(std::wstring(L"bad argument value: file not open for ") +
                        (writing ? L"writing: " : L"reading: ") + prin1Text(v));
    }
    return file;
}

void writeTo(LispFile& file, const std::wstring& text) {
    std::string bytes = narrow(text);
    // A short count means a failed write and raises an error; empty text compares 0 with 0 and
    // passes.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.handle) != bytes.size()) {
        throw LispError(L"cannot write to " + fileDescription(file));
    }
}

// One character of a UTF-8 file, or -1 at its end. A byte that does not start a valid
// sequence is a character of its own, and reading goes on right after it.
int32_t readCharacter(std::FILE* handle) {
    int lead = std::fgetc(handle);
    if (lead == EOF) {
        return -1;
    }
    // The lead byte tells how many continuation bytes follow: 0xE2 gives 2, 0x41 gives 0. Bytes
    // 0x80 to 0xC1 and from 0xF5 up cannot start a sequence, so they also get 0.
    int extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    long afterLead = std::ftell(handle);
    std::string bytes(1, static_cast<char>(lead));
    for (int k = 0; k < extra; ++k) {
        int next = std::fgetc(handle);
        if (next == EOF || (next & 0xC0) != 0x80) {
            // Goes back to just after the lead, because several bytes may have been consumed and
            // ungetc guarantees only one. For E2 82 41 this returns 0xE2, and the next call starts
            // at 82.
            std::fseek(handle, afterLead, SEEK_SET);
            return lead;
        }
        bytes += static_cast<char>(next);
    }
    return static_cast<int32_t>(widen(bytes)[0]);
}

Value readLine(LispFile& file) {
    std::string bytes;
    int c = 0;
    // Tells an empty line from the end of the file: a lone "\n" gives "", while no bytes at all
    // give nil. A last line without "\n" is still returned.
    bool any = false;
    while ((c = std::fgetc(file.handle)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        bytes += static_cast<char>(c);
    }
    if (!any) {
        return nullptr;
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    // Converted only once the line is complete, so no multi-byte character is split.
    return makeStr(widen(bytes));
}

Value openFile(const std::wstring& name, const std::wstring& mode) {
    std::wstring lower = mode;
    for (auto& c : lower) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    // Binary modes keep the C library from translating line ends, so bytes are written as given
    // and the readers handle "\r" themselves. The mode's case does not matter; an unknown mode is
    // an error, whereas a failed fopen below answers nil.
    const char* how = lower == L"r" ? "rb" : lower == L"w" ? "wb" : lower == L"a" ? "ab" : nullptr;
    if (!how) {
        throw LispError(L"bad argument value: file mode: " + prin1Text(makeStr(mode)));
    }
    auto file = std::make_shared<LispFile>();
    file->name = name;
    file->forWriting = lower != L"r";
    file->handle = std::fopen(narrow(name).c_str(), how);
    if (!file->handle) {
        return nullptr;
    }
    auto v = std::make_shared<Object>(Type::File);
    v->file = std::move(file);
    return v;
}

} // namespace

std::wstring fileDescription(const LispFile& file) {
    return L"#<FILE " + prin1Text(makeStr(file.name)) + L">";
}

// The file is the last argument allowed, so fileIndex 1 accepts at most two arguments. A missing
// or nil file means the command line.
bool writeOutput(const Args& a, size_t fileIndex, const std::wstring& text) {
    checkArity(a, 0, fileIndex + 1);
    if (a.size() > fileIndex && a[fileIndex]) {
        writeTo(openFileArg(a[fileIndex], true), text);
        return true;
    }
    // The text goes through "%s" so that a percent sign in it is not taken as a format directive.
    acutPrintf(L"%s", text.c_str());
    return false;
}

std::wstring findFile(const std::wstring& name) {
    if (name.empty()) {
        return L"";
    }
    std::wstring found(kMaxFoundPath, L'\0');
    if (acdbHostApplicationServices()->findFile(found.data(), kMaxFoundPath, name.c_str()) !=
        Acad::eOk) {
        return L"";
    }
    // Cuts the buffer at the first null, so the result has the path's length instead of 4096.
    found.resize(found.find(L'\0'));
    return found;
}

void registerFileBuiltins() {
    defineFunction(L"OPEN", [](Args& a) {
        checkArity(a, 2, 3); // a third argument names an encoding: files are UTF-8 here
        return openFile(stringArg(a[0]), stringArg(a[1]));
    });
    defineFunction(L"CLOSE", [](Args& a) {
        checkArity(a, 1, 1);
        // Uses fileArg, not openFileArg, so closing a closed file again just answers nil.
        fileArg(a[0]).close();
        return Value();
    });
    defineFunction(L"READ-LINE", [](Args& a) -> Value {
        checkArity(a, 0, 1);
        if (a.empty() || !a[0]) {
            throw LispError(L"read-line from the keyboard is not available yet");
        }
        return readLine(openFileArg(a[0], false));
    });
    defineFunction(L"READ-CHAR", [](Args& a) -> Value {
        checkArity(a, 0, 1);
        if (a.empty() || !a[0]) {
            throw LispError(L"read-char from the keyboard is not available yet");
        }
        LispFile& file = openFileArg(a[0], false);
        int32_t c = readCharacter(file.handle);
        // A "\r\n" pair is read as one newline, code 10. A lone "\r" comes back as 13, and the
        // byte after it is pushed back for the next read.
        if (c == '\r') {
            int next = std::fgetc(file.handle);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file.handle);
            }
        }
        return c < 0 ? nullptr : makeInt(c);
    });
    defineFunction(L"WRITE-LINE", [](Args& a) {
        checkArity(a, 1, 2);
        writeOutput(a, 1, stringArg(a[0]) + L"\n");
        // Answers the caller's own string, without the newline added for output.
        return a[0];
    });
    defineFunction(L"WRITE-CHAR", [](Args& a) {
        checkArity(a, 1, 2);
        int32_t code = intArg(a[0]);
        // Zero, negative codes and those above 0x10FFFF, the last Unicode code point, are refused
        // before the cast.
        if (code <= 0 || code > 0x10FFFF) {
            throw LispError(L"bad argument value: character code: " + std::to_wstring(code));
        }
        writeOutput(a, 1, std::wstring(1, static_cast<wchar_t>(code)));
        return a[0];
    });
    defineFunction(L"FINDFILE", [](Args& a) {
        checkArity(a, 1, 1);
        std::wstring found = findFile(stringArg(a[0]));
        return found.empty() ? nullptr : makeStr(found);
    });
}

} // namespace lisp
