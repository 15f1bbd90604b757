// The loads store as the product's LISP program uses it: each call goes through the LISP
// interpreter, the bridge and the guarded call into the store's bodies.
#include "rooms/loadsStore.h"

#include "ed/transcript.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "shell/lispTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A table entry points to a function without parameters that returns an int, so each store body
// gets a thin adapter of this shape. The adapter runs the body through guardedLispCall and hands
// its result back, so no test calls a body directly.
int storeWallData() {
    return guardedLispCall(lispLoadsStoreWallData, nullptr);
}
int getWallData() {
    return guardedLispCall(lispLoadsGetWallData, nullptr);
}
int resetWallData() {
    return guardedLispCall(lispLoadsResetWallData, nullptr);
}
int storeRoomData() {
    return guardedLispCall(lispLoadsStoreRoomData, nullptr);
}
int getRoomData() {
    return guardedLispCall(lispLoadsGetRoomData, nullptr);
}
int resetRoomData() {
    return guardedLispCall(lispLoadsResetRoomData, nullptr);
}

constexpr int kFirstLoadsCode = 43;
// The LISP texts in the tests reach the adapters only by these names, so a name changed here must
// change there too. The length is taken with std::size at registration, so a new row needs no
// count adjusted.
const LispFunctionEntry kLoadsFunctions[] = {
    {L"qv_hvac-loads-storeWallData", storeWallData},
    {L"qv_hvac-loads-getWallData", getWallData},
    {L"qv_hvac-loads-resetWallData", resetWallData},
    {L"qv_hvac-loads-storeRoomData", storeRoomData},
    {L"qv_hvac-loads-getRoomData", getRoomData},
    {L"qv_hvac-loads-resetRoomData", resetRoomData},
};

// Compared as text with what the interpreter prints for a list of names, so the order, the quotes
// and the single spaces all matter.
const std::wstring kWallNames =
    L"(\"dWall\" \"dWallPlenum\" \"dDoor\" \"dGlass\" \"dWallPartition\" "
    L"\"dWallPlenumPartition\" \"dDoorPartition\" \"dGlassPartition\")";

// Both stores are globals that outlive a single test, and several tests reuse keys such as 1 2 3.
// The fixture therefore registers the functions once for the suite and empties both stores before
// each test; without that, sums from one test would leak into the next.
class LoadsStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        defineLispFunctions(kLoadsFunctions, int(std::size(kLoadsFunctions)), kFirstLoadsCode);
        // An absent name makes assoc return nil, and cdr of nil is nil again. The tests thus read
        // "nil" both for a missing field and for a missing record.
        evaluate(L"(defun field (name data) (cdr (assoc name data)))");
    }
    void SetUp() override {
        evaluate(L"(qv_hvac-loads-resetWallData)");
        evaluate(L"(qv_hvac-loads-resetRoomData)");
        // Drops whatever has been printed so far, so that a message found later comes from the
        // test itself.
        HostTranscript::instance().takeNew();
    }

    // The value of a LISP expression as prin1 prints it.
    static std::wstring evaluate(const std::wstring& text) {
        LispOutcome outcome = lispEvaluate(text);
        // An EXPECT and not an ASSERT, because an ASSERT can't be used in a function that returns
        // a value. After a LISP error the test goes on with whatever value the outcome holds.
        EXPECT_TRUE(outcome.ok) << "error: "
                                << std::string(outcome.error.begin(), outcome.error.end());
        return outcome.value;
    }
    // A call that must fail as a LISP error after the wrong-type message.
    static void expectWrongType(const std::wstring& text) {
        LispOutcome outcome = lispEvaluate(text);
        EXPECT_FALSE(outcome.ok);
        // Searches for the message anywhere in the new output, so other text printed around it
        // doesn't matter. The failed outcome and the message are both required.
        EXPECT_NE(HostTranscript::instance().takeNew().find(L"\nWrong type of arguments passed.\n"),
                  std::wstring::npos);
    }
};

TEST_F(LoadsStore, WallLoadsAccumulateUnderTheirKey) {
    // The same call is made twice: 10.0 + 10.0 reads back as 20.0, which shows that a store adds
    // to the field and doesn't replace it.
    evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 10.0)");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 10.0)"), L"nil");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getWallData 1 2 3)"),
              L"((\"dWall\" . 20.0) (\"dWallPlenum\" . 0.0) (\"dDoor\" . 0.0) (\"dGlass\" . 0.0) "
              L"(\"dWallPartition\" . 0.0) (\"dWallPlenumPartition\" . 0.0) "
              L"(\"dDoorPartition\" . 0.0) (\"dGlassPartition\" . 0.0))");
    // A real key truncates toward zero, so it names the same record.
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getWallData 1.9 2 3.99))"), L"20.0");
    // The order of the three numbers is part of the key. A key never stored answers nil, not a
    // list of zeros.
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getWallData 3 2 1)"), L"nil");
}

TEST_F(LoadsStore, AStoreWithoutPairsLeavesAnAllZeroRecord) {
    // The key alone creates the record, which is how a caller can tell "stored with nothing" from
    // "never stored".
    evaluate(L"(qv_hvac-loads-storeWallData 4 5 6)");
    EXPECT_EQ(evaluate(L"(mapcar 'car (qv_hvac-loads-getWallData 4 5 6))"), kWallNames);
    EXPECT_EQ(evaluate(L"(apply '+ (mapcar 'cdr (qv_hvac-loads-getWallData 4 5 6)))"), L"0.0");

    // An unknown field name is ignored without an error, yet the record is still created with all
    // 54 fields at zero.
    evaluate(L"(qv_hvac-loads-storeRoomData 4 5 6 \"noSuchField\" 1.0)");
    EXPECT_EQ(evaluate(L"(length (qv_hvac-loads-getRoomData 4 5 6))"), L"54");
    EXPECT_EQ(evaluate(L"(apply '+ (mapcar 'cdr (qv_hvac-loads-getRoomData 4 5 6)))"), L"0.0");
}

TEST_F(LoadsStore, RoomRecordListsItsFieldsInOrderWithTheirTypes) {
    evaluate(L"(qv_hvac-loads-storeRoomData 1 0 0)");
    EXPECT_EQ(
        evaluate(L"(mapcar 'car (qv_hvac-loads-getRoomData 1 0 0))"),
        L"(\"dRoof\" \"dRoofPlenum\" \"dFloor\" \"dWall\" \"dWallPlenum\" \"dDoor\" \"dGlass\" "
        L"\"dWallPartition\" \"dWallPlenumPartition\" \"dDoorPartition\" \"dGlassPartition\" "
        L"\"dInfiltrationSensible\" \"dInfiltrationLatent\" \"dVentilationSensible\" "
        L"\"dVentilationLatent\" \"dVentilationSensiblePeople\" \"dVentilationLatentPeople\" "
        L"\"dVentilation62Sensible\" \"dVentilation62Latent\" \"dVentilation62SensiblePeople\" "
        L"\"dVentilation62LatentPeople\" \"dVentilationIMCSensible\" \"dVentilationIMCLatent\" "
        L"\"iCoolingCFM\" \"iCoolingCFM62\" \"iOSACFM\" \"iOSA62CFM\" \"iOSAIMCCFM\" "
        L"\"iOSAPeopleCFM\" \"iOSA62PeopleCFM\" \"dLights\" \"dLightsPlenum\" \"dEquipmentLatent\" "
        L"\"dEquipmentSensible\" \"dPeopleLatent\" \"dPeopleSensible\" \"dRoomTemperature\" "
        L"\"dRoomHumidity\" \"dRoomTotalSensible\" \"dRoomTotalLatent\" \"dRoomTotal\" "
        L"\"dPlenumTotal\" \"dSystemTotalSensible\" \"dSystemTotalLatent\" \"dSystemTotal\" "
        L"\"dSystem62TotalSensible\" \"dSystem62TotalLatent\" \"dSystem62Total\" "
        L"\"dSystemIMCTotalSensible\" \"dSystemIMCTotalLatent\" \"dSystemIMCTotal\" \"dArea\" "
        L"\"dPeople\" \"dPeopleRatio\")");
    // The seven i fields come back as integers, every other field as a real.
    EXPECT_EQ(evaluate(L"(mapcar '(lambda (p) (type (cdr p))) (qv_hvac-loads-getRoomData 1 0 0))"),
              L"(REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL "
              L"REAL REAL REAL REAL REAL REAL REAL INT INT INT INT INT INT INT REAL REAL REAL REAL "
              L"REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL "
              L"REAL REAL REAL REAL)");
}

TEST_F(LoadsStore, NumbersAddByTheKindOfTheirField) {
    struct Case {
        const wchar_t* additions; // pairs stored in one call each, in order
        // A bar separates the calls, so truncation and limiting take effect after each addition
        // and not once on the total.
        const wchar_t* field;
        const wchar_t* sum;
    };
    // The last two kinds of case depend on when the conversion happens. -2.7 becomes -2, so 10
    // gives 8, where rounding down would give 7. 1e12 is held at 2147483647 as it is stored, so
    // adding -1 gives 2147483646; limiting only on reading would still show 2147483647.
    const Case cases[] = {
        {L"\"dDoor\" 5", L"dDoor", L"5.0"}, // an integer into a double field
        {L"\"dGlass\" 1.25|\"dGlass\" -0.5", L"dGlass", L"0.75"},
        // Each addition truncates on its own: 10 + 10, not trunc(21.8).
        {L"\"iCoolingCFM\" 10.9|\"iCoolingCFM\" 10.9", L"iCoolingCFM", L"20"},
        {L"\"iOSACFM\" 10|\"iOSACFM\" -2.7", L"iOSACFM", L"8"},
        // Sums beyond the 32-bit range stay at its ends instead of wrapping round.
        {L"\"iOSA62CFM\" 2147483000|\"iOSA62CFM\" 2147483000", L"iOSA62CFM", L"2147483647"},
        {L"\"iOSAIMCCFM\" -2147483000|\"iOSAIMCCFM\" -2147483000", L"iOSAIMCCFM", L"-2147483648"},
        {L"\"iOSAPeopleCFM\" 1e12|\"iOSAPeopleCFM\" -1", L"iOSAPeopleCFM", L"2147483646"},
    };
    int c = 0;
    for (const Case& test : cases) {
        // SetUp runs once for the whole test and not for each case, so every case takes its own
        // key (7 0 1, 7 0 2 and so on) to start from zero.
        std::wstring key = L"7 0 " + std::to_wstring(++c);
        std::wstring additions = test.additions;
        for (size_t start = 0; start <= additions.size();) {
            size_t end = additions.find(L'|', start);
            // The end of the text counts as a last separator. For a text without a bar, end is its
            // size, start then becomes size + 1, and the loop stops after one call.
            end = end == std::wstring::npos ? additions.size() : end;
            evaluate(L"(qv_hvac-loads-storeRoomData " + key + L" " +
                     additions.substr(start, end - start) + L")");
            start = end + 1;
        }
        EXPECT_EQ(evaluate(L"(field \"" + std::wstring(test.field) +
                           L"\" (qv_hvac-loads-getRoomData " + key + L"))"),
                  test.sum)
            << std::string(additions.begin(), additions.end());
    }
}

TEST_F(LoadsStore, OnlyExactFieldNamesOfTheRightRecordCount) {
    // The values are distinct powers of two, so the sum tells which names were accepted: 32.0
    // means "dWall" alone. Wrong case, a longer name, a shorter name and the room-only "dRoof"
    // would each add their own amount.
    evaluate(L"(qv_hvac-loads-storeWallData 1 1 1 \"dwall\" 1.0 \"DWALL\" 2.0 \"dWallX\" 4.0 "
             L"\"dWal\" 8.0 \"dRoof\" 16.0 \"dWall\" 32.0)");
    EXPECT_EQ(evaluate(L"(apply '+ (mapcar 'cdr (qv_hvac-loads-getWallData 1 1 1)))"), L"32.0");
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getWallData 1 1 1))"), L"32.0");
}

TEST_F(LoadsStore, PairsMayComeFlatAsListsOrDotted) {
    evaluate(L"(qv_hvac-loads-storeWallData 2 2 2 \"dWall\" 1.0 '(\"dDoor\" 2.0) "
             L"'(\"dGlass\" . 3.0) '((\"dWallPlenum\" . 4) (\"dDoorPartition\" 5.5)))");
    // The values come back in the record's field order, not in the order given: dWall 1.0,
    // dWallPlenum 4.0, dDoor 2.0, dGlass 3.0, and dDoorPartition 5.5 in seventh place.
    EXPECT_EQ(evaluate(L"(mapcar 'cdr (qv_hvac-loads-getWallData 2 2 2))"),
              L"(1.0 4.0 2.0 3.0 0.0 0.0 5.5 0.0)");
    // A name without a number is dropped and what follows is the next name; elements that
    // are neither are skipped.
    evaluate(L"(qv_hvac-loads-storeWallData 2 2 3 \"dWall\" \"dGlass\" 6.0 7 nil \"dDoor\")");
    // "dWall" is followed by another name and is dropped, so 6.0 goes to "dGlass". The 7 has no
    // name waiting for it, and the closing "dDoor" has no number.
    EXPECT_EQ(evaluate(L"(mapcar 'cdr (qv_hvac-loads-getWallData 2 2 3))"),
              L"(0.0 0.0 0.0 6.0 0.0 0.0 0.0 0.0)");
}

TEST_F(LoadsStore, RoomNamesCarryTheSuffix) {
    evaluate(L"(qv_hvac-loads-storeRoomData 3 3 3 \"dRoof\" 2.5 \"iCoolingCFM\" 400)");
    EXPECT_EQ(evaluate(L"(field \"dRoof_N\" (qv_hvac-loads-getRoomData 3 3 3 \"_N\"))"), L"2.5");
    EXPECT_EQ(evaluate(L"(field \"iCoolingCFM_N\" (qv_hvac-loads-getRoomData 3 3 3 \"_N\"))"),
              L"400");
    // In AutoLISP last returns the final element itself, here a dotted pair, so car yields its
    // name. This shows the suffix reaching the end of the record.
    EXPECT_EQ(evaluate(L"(car (last (qv_hvac-loads-getRoomData 3 3 3 \"_N\")))"),
              L"\"dPeopleRatio_N\"");
    EXPECT_EQ(evaluate(L"(field \"dRoof\" (qv_hvac-loads-getRoomData 3 3 3 \"_N\"))"), L"nil");
    // A number where the suffix would be leaves the names plain.
    EXPECT_EQ(evaluate(L"(car (car (qv_hvac-loads-getRoomData 3 3 3 5)))"), L"\"dRoof\"");
    EXPECT_EQ(evaluate(L"(car (car (qv_hvac-loads-getRoomData 3 3 3 \"\")))"), L"\"dRoof\"");
}

TEST_F(LoadsStore, WallAndRoomStoresAreSeparate) {
    // Both records use the same key and the same field name "dWall", so a shared map would show up
    // as a sum of 3.0.
    evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 1.0)");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getRoomData 1 2 3)"), L"nil");
    evaluate(L"(qv_hvac-loads-storeRoomData 1 2 3 \"dWall\" 2.0)");
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getWallData 1 2 3))"), L"1.0");
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getRoomData 1 2 3))"), L"2.0");
}

TEST_F(LoadsStore, EachResetClearsOnlyItsOwnStore) {
    evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 1.0)");
    evaluate(L"(qv_hvac-loads-storeRoomData 1 2 3 \"dRoof\" 2.0)");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-resetWallData)"), L"nil");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getWallData 1 2 3)"), L"nil");
    EXPECT_EQ(evaluate(L"(field \"dRoof\" (qv_hvac-loads-getRoomData 1 2 3))"), L"2.0");

    // The wall store was emptied just above, so it is filled again to give the room reset
    // something it must leave alone.
    evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 1.0)");
    // Arguments of a reset are not read.
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-resetRoomData \"anything\" 1)"), L"nil");
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getRoomData 1 2 3)"), L"nil");
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getWallData 1 2 3))"), L"1.0");
}

TEST_F(LoadsStore, KeysMeetOnlyWhereTheirSumsMeet) {
    // b and c outside 0..99 can reach another triple's key and share its record.
    evaluate(L"(qv_hvac-loads-storeWallData 0 1 0 \"dWall\" 1.0)");
    // The key is a * 10000 + b * 100 + c. Here 0 1 0 and 0 0 100 both give 100, so 1.0 and 2.0 add
    // up in one record.
    evaluate(L"(qv_hvac-loads-storeWallData 0 0 100 \"dWall\" 2.0)");
    EXPECT_EQ(evaluate(L"(field \"dWall\" (qv_hvac-loads-getWallData 0 1 0))"), L"3.0");
    // 1 -1 0 gives 10000 - 100 = 9900, and 0 98 100 gives 9800 + 100 = 9900.
    evaluate(L"(qv_hvac-loads-storeRoomData 1 -1 0 \"dArea\" 5.0)");
    EXPECT_EQ(evaluate(L"(field \"dArea\" (qv_hvac-loads-getRoomData 0 98 100))"), L"5.0");
    // Large keys do not wrap onto small ones: in 32 bits 214749*10000 would be the key of
    // (-214748 27 4).
    evaluate(L"(qv_hvac-loads-storeWallData 214749 0 0 \"dDoor\" 1.0)");
    // 214749 * 10000 is 2147490000, which would wrap to -2147477296 in 32 bits, exactly the key of
    // -214748 27 4. A nil here shows that the sum is formed in a wider type.
    EXPECT_EQ(evaluate(L"(qv_hvac-loads-getWallData -214748 27 4)"), L"nil");
    EXPECT_EQ(evaluate(L"(field \"dDoor\" (qv_hvac-loads-getWallData 214749 0 0))"), L"1.0");
}

TEST_F(LoadsStore, AKeyThatIsNotThreeNumbersIsAWrongTypeAndChangesNothing) {
    evaluate(L"(qv_hvac-loads-storeWallData 1 2 3 \"dWall\" 1.0)");
    evaluate(L"(qv_hvac-loads-storeRoomData 1 2 3 \"dRoof\" 1.0)");
    HostTranscript::instance().takeNew();
    // Covers too few values, a string of digits in the first or last place, nil in the middle, and
    // one list of three numbers, which is not unpacked. Where values are missing, the store calls
    // put "dWall" in the key's place.
    const wchar_t* badKeys[] = {L"",          L"1",       L"1 2",     L"1 2 \"3\"",
                                L"\"1\" 2 3", L"1 nil 3", L"'(1 2 3)"};
    for (const wchar_t* key : badKeys) {
        for (const wchar_t* function : {L"storeWallData", L"storeRoomData"}) {
            // Names a field of each record, so a call that stored anything under the existing key
            // would raise the sums checked below.
            expectWrongType(L"(qv_hvac-loads-" + std::wstring(function) + L" " + key +
                            L" \"dWall\" 5.0 \"dRoof\" 5.0)");
        }
        expectWrongType(L"(qv_hvac-loads-getWallData " + std::wstring(key) + L")");
        expectWrongType(L"(qv_hvac-loads-getRoomData " + std::wstring(key) + L")");
    }
    EXPECT_EQ(evaluate(L"(apply '+ (mapcar 'cdr (qv_hvac-loads-getWallData 1 2 3)))"), L"1.0");
    EXPECT_EQ(evaluate(L"(apply '+ (mapcar 'cdr (qv_hvac-loads-getRoomData 1 2 3)))"), L"1.0");
    // The sums cover only the record at 1 2 3; the counts show that no bad key created a second
    // one elsewhere.
    EXPECT_EQ(mapWallData.GetCount(), 1);
    EXPECT_EQ(mapRoomData.GetCount(), 1);
}

// The product may also hand the arguments over as result buffers of its own making.
TEST_F(LoadsStore, ArgumentsBuiltAsResultBuffers) {
    // The key mixes three number types: 70000 doesn't fit a short, and the real 1.5 truncates to
    // 1. RTLB, RTDOTE and RTLE spell out the dotted pair ("iCoolingCFM" . 99.9), and the final 0
    // ends the argument list of acutBuildList.
    resbuf* store = acutBuildList(RTSTR, L"qv_hvac-loads-storeRoomData", RTSHORT, 8, RTLONG, 70000,
                                  RTREAL, 1.5, RTLB, RTSTR, L"iCoolingCFM", RTDOTE, RTREAL, 99.9,
                                  RTLE, RTSTR, L"dPeople", RTSHORT, 3, 0);
    ASSERT_NE(store, nullptr);
    resbuf* reply = nullptr;
    ASSERT_EQ(acedInvoke(store, &reply), RTNORM);
    acutRelRb(store);
    acutRelRb(reply);
    // 99.9 lost its fraction on entering an integer field, while the short 3 became a real in
    // "dPeople".
    EXPECT_EQ(evaluate(L"(field \"iCoolingCFM\" (qv_hvac-loads-getRoomData 8 70000 1))"), L"99");
    EXPECT_EQ(evaluate(L"(field \"dPeople\" (qv_hvac-loads-getRoomData 8 70000 1))"), L"3.0");
}

} // namespace
