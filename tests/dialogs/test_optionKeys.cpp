/*
 * Checks the table of option rows and the two functions that translate between a stored option
 * text and the text shown for it. The first test pins the table's counts, order and selected
 * labels. The second sends each stored text through optionValueOfStored and the result through
 * optionStoredOfValue, so it shows what loading and then saving does to a setting.
 */
#include "dialogFixture.h"

#include "dialogs/optionKeys.h"

#include <algorithm>

namespace {

const OptionRowDef& rowOf(const wchar_t* key) {
    const auto& rows = optionRows();
    auto found = std::find_if(rows.begin(), rows.end(),
                              [&](const OptionRowDef& row) { return row.key == key; });
    // A missing key fails the test but still yields the first row, so callers get a valid
    // reference as long as the table is not empty.
    EXPECT_NE(found, rows.end()) << qvfmt::narrow(key);
    return found != rows.end() ? *found : rows.front();
}

TEST(OptionKeys, NineSectionsFourSubSectionsAndOneHundredTwoOptions) {
    const auto& rows = optionRows();
    // 9 + 4 + 102 = 115. Stopping on a wrong size also guards the fixed indexes below.
    ASSERT_EQ(rows.size(), 115u); // the header row makes 116
    auto count = [&](OptionRowDef::Type type) {
        return std::count_if(rows.begin(), rows.end(),
                             [&](const OptionRowDef& row) { return row.type == type; });
    };
    EXPECT_EQ(count(OptionRowDef::Section), 9);
    EXPECT_EQ(count(OptionRowDef::SubSection), 4);
    EXPECT_EQ(count(OptionRowDef::Option), 102);
    EXPECT_EQ(rows[0].label, L"Default Fittings");
    EXPECT_EQ(rows[1].key, L"AUTOFIT-RC2");
    // The dependent rows sit directly below the rows that control them.
    auto at = [&](const wchar_t* key) {
        // Gives an index, not a row; a missing key gives rows.size().
        return std::find_if(rows.begin(), rows.end(),
                            [&](const OptionRowDef& row) { return row.key == key; }) -
               rows.begin();
    };
    EXPECT_EQ(at(L"DIFFUSER CALLOUT LINE 1"), at(L"DIFFCALLOUT") + 1);
    EXPECT_EQ(at(L"DIFFUSER CALLOUT FORMAT: EXHAUST"), at(L"DIFFCALLOUT") + 5);
    EXPECT_EQ(at(L"bldg-maxOSAPercent"), at(L"bldg-setMaxOSAPercent") + 1);
    // Air-type keys are the sub-section's label in capitals.
    EXPECT_EQ(rows[at(L"DCONN-CLGSHAPE-OUTSIDE") - 2].label, L"Outside");
    EXPECT_EQ(rowOf(L"DCONN-DAMPER-OUTSIDE").level, 3);
    EXPECT_EQ(rowOf(L"ELEVLABEL BOTTOM LABEL").label, L"Bottom label ");
    EXPECT_EQ(rowOf(L"DIFFUSER CALLOUT FORMAT: EXHAUST").label,
              L"Custom Diffuser callout format (exhaust)");
    // Months are numbered from 0, so 11 is December.
    EXPECT_EQ(rowOf(L"bldg-calculateMonth11").label, L"Calculate cooling in December");
    const auto& callouts = rowOf(L"DIFFCALLOUT").entries;
    ASSERT_EQ(callouts.size(), 16u);
    // Codes do not follow the position in the list: entry 12 has code 1 and entry 0 has code 12.
    EXPECT_EQ(callouts[12].text, L"Flow arrow underline");
    EXPECT_EQ(callouts[12].code, L"1");
    EXPECT_EQ(callouts[0].code, L"12");
    EXPECT_EQ(rowOf(L"LEADER ARROW").entries.size(), 21u);
}

struct Translation {
    const wchar_t* key;
    const wchar_t* stored;
    const wchar_t* shown; // nullptr: nothing shown
    // Made from shown, not from stored, so a save can rewrite a text the option does not know: ODD
    // for TOP CON shows as Elbow and comes back as ELBOW.
    const wchar_t* savedBack;
};

TEST(OptionKeys, StoredTextsAndValueTextsTranslateBothWays) {
    // Case counts in the match, so yes is shown as No and saved as NO. Options that take free text
    // pass an unlisted one through unchanged, such as W x D.
    const Translation cases[] = {
        {L"TURNING VANES", L"YES", L"Yes", L"YES"},
        {L"TURNING VANES", L"yes", L"No", L"NO"},
        {L"nextTransparentFitting", L"END", L"End cap", L"END"},
        {L"nextTransparentFitting", L"OTHER", nullptr, L""},
        {L"AUTOFIT-RC3", L"5", L"Transition tee", L"5"},
        {L"DCONN-HARDWIDTH", L"BOTH", L"Single & double", L"BOTH"},
        {L"DCONN-SIDETYPE-EXHAUST", L"HARD", L"Hard", L"HARD"},
        {L"DCONN-CLGSHAPE-RETURN", L"FLAT OVAL", L"Flat oval", L"FLAT OVAL"},
        {L"TOP CON", L"ODD", L"Elbow", L"ELBOW"},
        {L"DIFFCALLOUT", L"16", nullptr, L""},
        {L"DIFFCALLOUT_LOC", L"ODD", L"Not inserted", L"NONE"},
        {L"bldg-ASHRAE62", L"YES", L"ASHRAE 62.1-2004", L"YES"},
        {L"bldg-ASHRAE62", L"NO", L"Minimum", L"NO"},
        {L"LINED ROUND DUCT LABEL FORMAT", L"", L"Same as non-lined duct label format", L""},
        {L"LINED ROUND DUCT LABEL FORMAT", L"W x D", L"W x D", L"W x D"},
        {L"REVERSEARROWS", L"ODD", L"Flow direction", L"YES"},
        {L"DIFFUSER CALLOUT FORMAT: RETURN", L"Same as supply", L"Same as supply",
         L"Same as supply"},
        {L"ELEVLABEL LEADER LOCATION", L"Elsewhere", L"Elsewhere", L"Elsewhere"},
        {L"LEADER ARROW", L"_DOT", L"_DOT", L"_DOT"},
        {L"CFM LABEL FORMAT", L"{CFM}", L"{CFM}", L"{CFM}"},
    };
    for (const Translation& c : cases) {
        SCOPED_TRACE(qvfmt::narrow(c.key) + " " + qvfmt::narrow(c.stored));
        const OptionRowDef& row = rowOf(c.key);
        CString shown;
        const bool shows = optionValueOfStored(row, c.stored, shown);
        EXPECT_EQ(shows, c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown);
        }
        // The text starts empty and is passed on even when nothing was shown; the two such cases
        // expect an empty text back.
        EXPECT_EQ(optionStoredOfValue(row, shown), c.savedBack);
    }
}

} // namespace
