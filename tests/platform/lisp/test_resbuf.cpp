/*
 * Checks result-buffer chains from building to release, and then a pointer walk that does not
 * depend on them. Chains come from acutBuildList, or are linked by hand from new and acutNewRb;
 * they are read back as one text by describeChain or member by member, and go back through
 * acutRelRb. The type code of an element decides which member of its value is valid, so the tests
 * pair each code with the member it selects. Ownership is tested by freeing in an unusual order or
 * on another thread and then reading what should have survived.
 */
#include "lisp_fixture.h"

#include "lisp/chainwalk.h"
#include "lisp/rbtypes.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Releasing the head releases everything linked behind it, so a Chain must hold a head and no
// element may belong to two of them. unique_ptr skips the deleter for null, so a failed build
// needs no special case.
struct ChainDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using Chain = std::unique_ptr<resbuf, ChainDeleter>;

// Three different coordinates, so that a dropped or swapped one shows up in the result.
const ads_real kPoint[3] = {1.0, 2.0, 3.0};
const ads_name kName = {42, 0};

} // namespace

TEST(ResultBuffers, BuildListTakesEachValueInTheFormOfItsType) {
    // The arguments are untyped pairs of code and value. Codes without a value, such as RTLB or
    // RTNIL, are followed directly by the next code, and the final 0 ends the list. 70000 does not
    // fit 16 bits: stored as a short it would read 4464.
    Chain chain(acutBuildList(RTSTR, L"name", RTSHORT, 7, RTLONG, 70000, RTREAL, 2.5, RTPOINT,
                              kPoint, RT3DPOINT, kPoint, RTENAME, kName, RTPICKS, kName, RTLB, RTT,
                              RTNIL, RTDOTE, RTLE, 0));
    // RTPOINT and RT3DPOINT get the same array, yet the two-dimensional one must report 0 for the
    // third coordinate instead of 3.
    EXPECT_EQ(describeChain(chain.get()), L"STR:name SHORT:7 LONG:70000 REAL:2.5 POINT:1,2,0 "
                                          L"3DPOINT:1,2,3 ENAME:42 PICKS:42 LB T NIL DOTE LE");
}

TEST(ResultBuffers, GroupCodesCarryTheValueOfTheirRange) {
    enum class Kind { Text, Point, Real, Short, Long, Name };
    struct Case {
        int code;
        Kind kind;
    };
    // RTDXF0 stands in for group code 0, which as a plain 0 would end the argument list.
    const Case cases[] = {
        {RTDXF0, Kind::Text}, {8, Kind::Text},    {100, Kind::Text},  {300, Kind::Text},
        {1000, Kind::Text},   {1001, Kind::Text}, {10, Kind::Point},  {17, Kind::Point},
        {1010, Kind::Point},  {40, Kind::Real},   {140, Kind::Real},  {1040, Kind::Real},
        {62, Kind::Short},    {70, Kind::Short},  {170, Kind::Short}, {280, Kind::Short},
        {1070, Kind::Short},  {90, Kind::Long},   {1071, Kind::Long}, {-1, Kind::Name},
        {330, Kind::Name},    {360, Kind::Name},
    };
    for (const auto& c : cases) {
        // Each kind needs a call of its own because a variadic argument is read back by the type
        // the code implies. Passing 3 where a double is expected would be undefined, not
        // converted.
        Chain chain(c.kind == Kind::Point   ? acutBuildList(c.code, kPoint, 0)
                    : c.kind == Kind::Real  ? acutBuildList(c.code, 1.5, 0)
                    : c.kind == Kind::Short ? acutBuildList(c.code, 3, 0)
                    : c.kind == Kind::Long  ? acutBuildList(c.code, 100000, 0)
                    : c.kind == Kind::Name  ? acutBuildList(c.code, kName, 0)
                                            : acutBuildList(c.code, L"LINE", 0));
        // An assertion, not an expectation, because the lines below dereference the chain.
        ASSERT_NE(chain, nullptr) << c.code;
        EXPECT_EQ(chain->restype, c.code);
        EXPECT_EQ(chain->rbnext, nullptr);
        switch (c.kind) {
        case Kind::Point:
            // The last coordinate is checked because it is the one a two-dimensional copy would
            // lose.
            EXPECT_EQ(chain->resval.rpoint[2], 3.0) << c.code;
            break;
        case Kind::Real:
            EXPECT_EQ(chain->resval.rreal, 1.5) << c.code;
            break;
        case Kind::Short:
            EXPECT_EQ(chain->resval.rint, 3) << c.code;
            break;
        case Kind::Long:
            // 100000 needs more than 16 bits; cut to a short it would be -31072.
            EXPECT_EQ(chain->resval.rlong, 100000) << c.code;
            break;
        case Kind::Name:
            EXPECT_EQ(chain->resval.rlname[0], 42) << c.code;
            break;
        case Kind::Text:
            EXPECT_STREQ(chain->resval.rstring, L"LINE") << c.code;
            break;
        }
    }
}

TEST(ResultBuffers, AnUnknownTypeAnswersNullAndReleasesWhatWasBuilt) {
    // The texts already copied must be freed (the sanitizer build checks).
    EXPECT_EQ(acutBuildList(RTSTR, L"a", RTSTR, L"b", 4999, 1, 0), nullptr);
    // Here the very first code is refused, so there is nothing built yet to release.
    EXPECT_EQ(acutBuildList(25, 1.0, 0), nullptr);
}

TEST(ResultBuffers, ACopyOwnsItsTexts) {
    Chain original(acutBuildList(RTSTR, L"text", 1000, L"data", RTSHORT, 1, 0));
    Chain copy(acutCopyRb(original.get()));
    EXPECT_NE(copy->resval.rstring, original->resval.rstring);
    // The original goes first, so a text shared with the copy would be read after its release
    // below.
    original.reset();
    EXPECT_EQ(describeChain(copy.get()), L"STR:text CODE:1000 SHORT:1");
    EXPECT_STREQ(copy->rbnext->resval.rstring, L"data");
}

TEST(ResultBuffers, ReleasingFreesTextsOfElementsMadeByHand) {
    resbuf* head = acutNewRb(RTSTR);
    head->resval.rstring = acutNewString(L"by hand");
    head->rbnext = acutNewRb(RTSTR); // a text element that never got a text
    // The second element's text is still null, and release has to pass over it.
    EXPECT_EQ(acutRelRb(head), RTNORM);
    EXPECT_EQ(acutRelRb(nullptr), RTNORM);
}

TEST(ResultBuffers, EveryCodeIsClassifiedByTheRangeItFallsIn) {
    struct Case {
        int code;
        RbValueKind kind;
    };
    // Many entries sit on either side of a range's edge, such as 37 and 38 or 79 and 80. None is a
    // known code that carries no value; Unknown is a code with no meaning here, like the 4999 that
    // acutBuildList refuses.
    const Case cases[] = {
        {-6, RbValueKind::Unknown},       {-5, RbValueKind::Text},
        {-3, RbValueKind::None},          {-2, RbValueKind::Name},
        {0, RbValueKind::Text},           {9, RbValueKind::Text},
        {18, RbValueKind::Unknown},       {37, RbValueKind::Unknown},
        {38, RbValueKind::Real},          {59, RbValueKind::Real},
        {79, RbValueKind::Short},         {80, RbValueKind::Unknown},
        {210, RbValueKind::Point},        {211, RbValueKind::Unknown},
        {310, RbValueKind::Binary},       {369, RbValueKind::Name},
        {479, RbValueKind::Text},         {998, RbValueKind::Unknown},
        {1004, RbValueKind::Binary},      {1013, RbValueKind::Point},
        {1071, RbValueKind::Long},        {1072, RbValueKind::Unknown},
        {4999, RbValueKind::Unknown},     {RTNONE, RbValueKind::Unknown},
        {RTREAL, RbValueKind::Real},      {RTANG, RbValueKind::Real},
        {RTPICKS, RbValueKind::Name},     {RTLONG, RbValueKind::Long},
        {5011, RbValueKind::Unknown},     {RTVOID, RbValueKind::None},
        {RTLB, RbValueKind::None},        {RTNIL, RbValueKind::None},
        {RTDXF0, RbValueKind::Text},      {RTT, RbValueKind::None},
        {RTRESBUF, RbValueKind::Unknown}, {RTMODELESS, RbValueKind::Unknown},
        {5028, RbValueKind::Unknown},     {32767, RbValueKind::Unknown},
        {-32768, RbValueKind::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rbValueKind(c.code), c.kind) << c.code;
    }
}

// Elements made with new or acutNewRb, on one thread or another, are all released by
// acutRelRb or delete, many more at a time than a thread keeps for reuse.
TEST(ResultBuffers, ElementsMadeAnywhereAreReleasedAnywhere) {
    constexpr int kCount = 20000;
    auto build = [] {
        resbuf* head = nullptr;
        for (int i = 0; i < kCount; ++i) {
            resbuf* rb = i % 2 ? new resbuf : acutNewRb(RTSTR);
            // new leaves the type at RTNONE, so the element would otherwise hold a text without
            // saying so.
            if (i % 2) {
                rb->restype = RTSTR;
            }
            rb->resval.rstring = acutNewString(std::to_wstring(i).c_str());
            // Each element is put in front of the last, so the head carries the highest number,
            // 19999.
            rb->rbnext = head;
            head = rb;
        }
        return head;
    };
    resbuf* made = nullptr;
    std::thread maker([&] { made = build(); });
    // Joining before the next thread starts makes the write to made visible to it, and means the
    // elements outlive the thread that made them.
    maker.join();
    std::thread releaser([&] { acutRelRb(made); });
    releaser.join();
    // Later rounds can draw on storage released by earlier ones.
    for (int round = 0; round < 3; ++round) {
        resbuf* chain = build();
        EXPECT_STREQ(chain->resval.rstring, std::to_wstring(kCount - 1).c_str());
        // A fresh element is empty, whatever storage it reuses.
        resbuf* fresh = new resbuf;
        EXPECT_EQ(fresh->rbnext, nullptr);
        EXPECT_EQ(fresh->restype, RTNONE);
        EXPECT_EQ(fresh->resval.rstring, nullptr);
        delete fresh;
        acutRelRb(chain);
    }
}

// A walk guesses each next element at the distance of its last step; whatever the links do,
// it goes where they lead.
TEST(ChainWalk, GoesWhereTheLinksLead) {
    struct Node {
        Node* next = nullptr;
        int mark = 0;
    };
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, // one distance throughout
        {7, 6, 5, 4, 3, 2, 1, 0}, // backwards
        {0, 2, 4, 6, 1, 3, 5, 7}, // two runs
        {0, 1, 2, 4, 3, 5, 6, 7}, // a guess wrong in the middle
        {3, 1, 6, 0, 7, 2, 5, 4}, // no order at all
        {0, 1, 2, 3},             // ends where a guess would go on
        {5},
    };
    for (const auto& order : orders) {
        // Nodes sit in one array, so the distance between two of them follows from their indices.
        Node nodes[8];
        for (size_t i = 0; i < order.size(); ++i) {
            nodes[order[i]].mark = int(i) + 1;
            // For the order 0, 2, 4 and so on, node 0 links to node 2; the last one listed gets
            // null even when more nodes follow it in the array.
            nodes[order[i]].next = i + 1 < order.size() ? &nodes[order[i + 1]] : nullptr;
        }
        lisp::ChainWalk walk;
        std::vector<int> visited;
        for (Node* at = &nodes[order.front()]; at; at = walk.next(at, at->next)) {
            visited.push_back(int(at - nodes));
            // Stops a walk that has strayed into a cycle, which would otherwise never end.
            ASSERT_LE(visited.size(), order.size());
        }
        EXPECT_EQ(visited, order);
    }
}
