/*
 * Builds the fixed table behind the options grid and translates texts through it. Small builder
 * functions make one row each, buildRows strings the rows together in grid order, and optionRows
 * builds the table on its first call and returns the same one afterwards. A stored text goes
 * through optionValueOfStored to become a cell text, and optionStoredOfValue takes the opposite
 * way. Both search the row's entries first and then turn to its fallbacks. The row's kind decides
 * whether the entries are searched and whether an unknown stored text may pass.
 */
#include "dialogs/optionKeys.h"

#include <initializer_list>

namespace {

// The LEADER ARROW row spells this text out again as its last entry, so a change here has to be
// made there as well.
const CString kBrowse = L"Browse. . .";
// suggestion() compares with this text to decide whether a row gets an entry of its own; a lined
// row given other wording would go without that translation.
const CString kSameAsNonLined = L"Same as non-lined duct label format";
const CString kSameAsSupply = L"Same as supply";

using Entries = std::vector<OptionEntry>;

// Entries stored as their own text.
Entries asText(std::initializer_list<const wchar_t*> texts) {
    // Text and code are equal, so there is nothing to translate; both look-ups skip the entries of
    // the ChoiceText and OpenChoice rows that use these lists.
    Entries entries;
    for (const wchar_t* text : texts) {
        entries.push_back({text, text});
    }
    return entries;
}

// A heading has no key and keeps the default kind Text, so code that walks the rows must test type
// before it trusts kind or key. Level 1 places it above the default level 2 of options.
OptionRowDef section(const wchar_t* label) {
    OptionRowDef row;
    row.type = OptionRowDef::Section;
    row.level = 1;
    row.label = label;
    return row;
}

// The other option builders all end here. The row takes type Option and level 2 from the struct's
// defaults, and the texts are copied into its own strings, so a caller may pass a short-lived
// buffer, as the month loop does.
OptionRowDef option(const wchar_t* key, const wchar_t* label, OptionKind kind,
                    Entries entries = {}) {
    OptionRowDef row;
    row.key = key;
    row.label = label;
    row.kind = kind;
    row.entries = std::move(entries);
    // Replaces whatever entries were passed in. The comparison is exact, so a stored "yes" in
    // lower case matches no entry and loads as "No"; likewise a cell text other than "Yes" or "No"
    // is saved as "NO".
    if (kind == OptionKind::YesNo) {
        row.entries = {{L"Yes", L"YES"}, {L"No", L"NO"}};
        row.loadFallback = L"No";
        row.saveFallback = L"NO";
    }
    return row;
}

OptionRowDef number(const wchar_t* key, const wchar_t* label) {
    return option(key, label, OptionKind::Number);
}
OptionRowDef yesNo(const wchar_t* key, const wchar_t* label) {
    return option(key, label, OptionKind::YesNo);
}
OptionRowDef text(const wchar_t* key, const wchar_t* label) {
    return option(key, label, OptionKind::Text);
}
OptionRowDef choice(const wchar_t* key, const wchar_t* label, Entries entries) {
    return option(key, label, OptionKind::Choice, std::move(entries));
}
// The suggested text is normally no entry, so it is stored word for word: picking "Same as supply"
// stores "Same as supply", and loading passes it through again.
OptionRowDef suggestion(const wchar_t* key, const wchar_t* label, const CString& suggested) {
    OptionRowDef row = option(key, label, OptionKind::Suggestion);
    row.suggestion = suggested;
    // A lined duct label format "same as non-lined" is stored as an empty text.
    if (suggested == kSameAsNonLined) {
        // With this entry both look-ups translate the suggestion, while a format typed by the user
        // matches nothing and passes unchanged in both directions.
        row.entries = {{kSameAsNonLined, L""}};
    }
    return row;
}
// Works on a copy and returns it, so it can wrap another builder inside a row list. It sets both
// fallbacks, replacing any that the builder had set.
OptionRowDef withFallbacks(OptionRowDef row, const wchar_t* load, const wchar_t* save) {
    row.loadFallback = load;
    row.saveFallback = save;
    return row;
}

// In these tables the second text is what gets stored. The first can be reworded freely, but
// changing a code cuts off the values already saved under it.
const Entries kElbows = {{L"Square elbow", L"0"}, {L"Radius elbow", L"1"}};
const Entries kBranches = {{L"Any angle tee", L"0"}, {L"Boot tee", L"1"},
                           {L"Conical tee", L"2"},   {L"Straight takeoff", L"3"},
                           {L"Wye", L"4"},           {L"Transition tee", L"5"}};
// Numbered independently of kBranches: "Boot tee" is 0 here and 1 there, so the two tables cannot
// be merged.
const Entries kCrosses = {{L"Boot tee", L"0"},
                          {L"Conical tee", L"1"},
                          {L"Straight takeoff", L"2"},
                          {L"Transition tee", L"3"}};
const Entries kConnectionWidths = {
    {L"Single", L"SINGLE"}, {L"Double", L"DOUBLE"}, {L"Single & double", L"BOTH"}};
const Entries kDuctTypes = {{L"Flexible", L"FLEX"}, {L"Hard", L"HARD"}};

// Gives 115 rows, one less than the header's count, which includes the header row: 46 before the
// air types, 20 for the air types and 49 after them.
std::vector<OptionRowDef> buildRows() {
    std::vector<OptionRowDef> rows;
    // Elements of an initializer_list are const, so the rows are copied in, not moved.
    auto add = [&rows](std::initializer_list<OptionRowDef> more) {
        rows.insert(rows.end(), more.begin(), more.end());
    };
    // An option belongs to a section only by standing below it; nothing in the row names the
    // section. Moving a line past a section() call therefore moves the option to another group.
    add({
        section(L"Default Fittings"),
        choice(L"AUTOFIT-RC2", L"Rectangular elbow", kElbows),
        choice(L"AUTOFIT-RC3", L"Rectangular branch", kBranches),
        choice(L"AUTOFIT-RC4", L"Rectangular cross", kCrosses),
        choice(L"AUTOFIT-RD2", L"Round elbow", kElbows),
        choice(L"AUTOFIT-RD3", L"Round branch", kBranches),
        choice(L"AUTOFIT-RD4", L"Round cross", kCrosses),
        choice(L"nextTransparentFitting", L"Transparent ducts",
               {{L"End cap", L"END"}, {L"None", L"NONE"}}),

        section(L"Fittings"),
        number(L"ELBOW RADIUS", L"Radius for elbows"),
        number(L"TRANSITION ANGLE", L"Angle of transitions"),
        yesNo(L"TURNING VANES", L"Turning vanes on square elbows and wyes"),

        section(L"Ductwork"),
        text(L"RECTANGULAR DUCT LABEL FORMAT", L"Rectangular duct label format"),
        suggestion(L"LINED RECTANGULAR DUCT LABEL FORMAT", L"Lined rectangular duct label format",
                   kSameAsNonLined),
        text(L"ROUND DUCT LABEL FORMAT", L"Round duct label format"),
        suggestion(L"LINED ROUND DUCT LABEL FORMAT", L"Lined round duct label format",
                   kSameAsNonLined),
        text(L"OVAL DUCT LABEL FORMAT", L"Oval duct label format"),
        suggestion(L"LINED OVAL DUCT LABEL FORMAT", L"Lined oval duct label format",
                   kSameAsNonLined),
        number(L"MAX SINGLE WIDTH", L"Maximum single line width (in)"),
        number(L"LINING WIDTH", L"Default interior lining width (in)"),
        number(L"EXTERIOR LINING WIDTH", L"Default exterior lining width (in)"),
        yesNo(L"SHOW BK", L"Show background below ductwork"),
        withFallbacks(choice(L"REVERSEARROWS", L"Return and exhaust arrow direction",
                             {{L"Toward diffusers", L"NO"}, {L"Flow direction", L"YES"}}),
                      L"Flow direction", L"YES"),
        yesNo(L"insertDuct-drawDouble", L"Draw double line after inserting ducts"),
        number(L"duct-minSize", L"Minimum duct size (in)"),
        number(L"duct-oddBelowRect", L"Use odd rectangular duct sizes below this size (in)"),
        number(L"duct-oddBelowRound", L"Use odd round duct sizes below this size (in)"),
        number(L"duct-oddBelowOval", L"Use odd flat oval duct sizes below this size (in)"),

        // The five rows after DIFFCALLOUT depend on it and stay directly below it.
        section(L"Diffusers"),
        yesNo(L"SHOW4THROW", L"Show arrows on 4 way throw patterns"),
        choice(L"DIFFCALLOUT", L"Diffuser callout",
               {{L"Single line (callout-CFM)", L"12"},
                {L"Two line (callout, CFM)", L"0"},
                {L"Two line (callout, CFM, neck size)", L"11"},
                {L"Three line box", L"5"},
                {L"Three line box (rounded)", L"6"},
                {L"Circle", L"2"},
                {L"Square with neck dimension", L"3"},
                {L"Hexagon", L"4"},
                {L"Triangle", L"7"},
                {L"CFM only", L"8"},
                {L"Show neck, face, and throw", L"9"},
                {L"Dome", L"10"},
                {L"Flow arrow underline", L"1"},
                {L"Custom block", L"14"},
                {L"Custom single line", L"13"},
                {L"Custom two line", L"15"}}),
        text(L"DIFFUSER CALLOUT LINE 1", L"Custom diffuser callout format line 1"),
        text(L"DIFFUSER CALLOUT LINE 2", L"Custom diffuser callout format line 2"),
        text(L"DIFFUSER CALLOUT FORMAT", L"Custom diffuser callout format (supply)"),
        suggestion(L"DIFFUSER CALLOUT FORMAT: RETURN", L"Custom diffuser callout format (return)",
                   kSameAsSupply),
        suggestion(L"DIFFUSER CALLOUT FORMAT: EXHAUST", L"Custom Diffuser callout format (exhaust)",
                   kSameAsSupply),
        withFallbacks(
            choice(L"DIFFCALLOUT_LOC", L"Diffuser callout insertion",
                   {{L"Automatic", L"AUTO"}, {L"Manual", L"MANUAL"}, {L"Not inserted", L"NONE"}}),
            L"Not inserted", L"NONE"),
        text(L"CFM LABEL FORMAT", L"Diffuser CFM label format"),

        section(L"Diffuser Connections"),
        yesNo(L"sizeDiffuserRunoutToNeck", L"Size diffuser runout to match diffuser neck size"),
        number(L"DCONN-FLEXLENGTH", L"Default flex length (in)"),
        yesNo(L"bDamperFarFromDiffuser", L"Damper far from diffuser"),
        withFallbacks(choice(L"TOP CON", L"Ceiling Connection: Fitting graphics",
                             {{L"Flex / elbow", L"FLEX"}, {L"Elbow", L"ELBOW"}, {L"Tee", L"TEE"}}),
                      L"Elbow", L""),
        choice(L"DCONN-FLEXWIDTH", L"Connection Graphics: Flex", kConnectionWidths),
        choice(L"DCONN-HARDWIDTH", L"Connection Graphics: Hard", kConnectionWidths),
    });
    // Each air type adds one sub-section and four options, 20 rows in all. The sub-section keeps
    // the default level 2, between its section at 1 and its options at 3.
    for (const wchar_t* airType : {L"Supply", L"Return", L"Exhaust", L"Outside"}) {
        OptionRowDef sub;
        sub.type = OptionRowDef::SubSection;
        sub.label = airType;
        rows.push_back(sub);
        CString upper = airType;
        upper.MakeUpper();
        // The keys here are only prefixes that the loop below completes in place. The array is
        // rebuilt for each air type; if it were shared, the endings would pile up as in
        // DCONN-CLGTYPE-SUPPLYRETURN.
        OptionRowDef subRows[] = {
            choice(L"DCONN-CLGTYPE-", L"Ceiling Connection: Duct type", kDuctTypes),
            choice(L"DCONN-CLGSHAPE-", L"Ceiling Connection: Lock duct shape",
                   {{L"No", L"NO"},
                    {L"Round", L"ROUND"},
                    {L"Rectangular", L"RECTANGULAR"},
                    {L"Flat oval", L"FLAT OVAL"}}),
            choice(L"DCONN-SIDETYPE-", L"Sidewall Connection: Duct type", kDuctTypes),
            yesNo(L"DCONN-DAMPER-", L"Insert balancing dampers"),
        };
        for (OptionRowDef& row : subRows) {
            // "DCONN-CLGTYPE-" becomes "DCONN-CLGTYPE-SUPPLY" for the first air type. The
            // upper-case copy goes into the key only; the sub-section's label stays "Supply".
            row.key += upper;
            row.level = 3;
            rows.push_back(row);
        }
    }
    // In bldg-ASHRAE62 the codes "YES" and "NO" name calculation methods: a stored "YES" loads as
    // "ASHRAE 62.1-2004". The row has no load fallback, so an unknown code leaves the cell empty.
    add({
        // bldg-maxOSAPercent depends on bldg-setMaxOSAPercent and stays directly below it.
        section(L"Building Project Information"),
        number(L"bldg-reserveHeatRoom", L"Heating safety factor (room)"),
        number(L"bldg-reserveHeatOSA", L"Heating safety factor (ventilation)"),
        number(L"bldg-reserveCoolRoom", L"Cooling safety factor (room)"),
        number(L"bldg-reserveCoolOSA", L"Cooling safety factor (ventilation)"),
        number(L"bldg-floorU", L"Floor heat loss coefficient"),
        choice(L"bldg-ASHRAE62", L"Ventilation calculation method",
               {{L"Minimum", L"NO"},
                {L"2006 International Mechanical Code", L"IMC"},
                {L"2009 International Mechanical Code", L"IMC2009"},
                {L"ASHRAE 62.1-2004", L"YES"},
                {L"ASHRAE 62.1-2007", L"ASHRAE2007"},
                {L"ASHRAE 62.1-2010", L"ASHRAE2010"}}),
        yesNo(L"bldg-useActualSupplyCFM",
              L"Use actual supplied CFM in ventilation and psychrometric calculations"),
        yesNo(L"bldg-setMaxOSAPercent", L"Set maximum room ventilation percentage"),
        number(L"bldg-maxOSAPercent", L"Maximum room ventilation percentage"),
        yesNo(L"bldg-fractionalPeople", L"Allow fractional people"),
        yesNo(L"roomsAsZones", L"Print system loads for rooms"),
    });
    const wchar_t* months[] = {L"January",   L"February", L"March",    L"April",
                               L"May",       L"June",     L"July",     L"August",
                               L"September", L"October",  L"November", L"December"};
    // Month numbers in the keys start at zero: January is bldg-calculateMonth0 and December
    // bldg-calculateMonth11. The bound must match the number of names above.
    for (int month = 0; month < 12; ++month) {
        CString key;
        key.Format(L"bldg-calculateMonth%d", month);
        // The CString around the first part is needed because two plain character pointers cannot
        // be added.
        rows.push_back(yesNo(key, CString(L"Calculate cooling in ") + months[month]));
    }
    // The asText rows below store the visible words themselves, so rewording one of their entries
    // also changes what is stored, unlike in the coded choices.
    add({
        section(L"Elevation Labels"),
        suggestion(L"ELEVLABEL LEADER BLOCK", L"Leader graphic", kBrowse),
        option(L"ELEVLABEL LEADER LOCATION", L"Leader location", OptionKind::ChoiceText,
               asText({L"Center", L"Edge"})),
        suggestion(L"ELEVLABEL TOP BLOCK", L"Top block", kBrowse),
        suggestion(L"ELEVLABEL BOTTOM BLOCK", L"Bottom block", kBrowse),
        suggestion(L"ELEVLABEL BOTH BLOCK", L"Both block", kBrowse),
        suggestion(L"ELEVLABEL CENTERLINE BLOCK", L"Centerline block", kBrowse),
        text(L"ELEVLABEL TOP LABEL", L"Top label"),
        text(L"ELEVLABEL BOTTOM LABEL", L"Bottom label "),
        text(L"ELEVLABEL CENTERLINE LABEL", L"Centerline label "),
        yesNo(L"ELEVLABEL INCLUDE EXTERIOR", L"Include exterior insulation thickness in elevation"),

        section(L"3D-BIM"),
        number(L"3DApproximation", L"3D circle approximation"),
        yesNo(L"DrawHangers3D", L"Draw hangers in 3D"),
        yesNo(L"MEQ-DRAW3D", L"Draw mechanical equipment in 3D"),
        yesNo(L"3d-exportFlex", L"Export flex duct to IFC file"),
        option(L"3d-exportDiffusers", L"Export ceiling diffusers to IFC file",
               OptionKind::ChoiceText,
               asText({L"All", L"Ceiling only", L"Sidewall only", L"Connected to hard ducts",
                       L"None"})),

        section(L"Miscellaneous"),
        option(
            L"LEADER ARROW", L"Leader arrow block", OptionKind::OpenChoice,
            asText({L"_CLOSEDFILLED", L"_DOT",         L"_DOTSMALL",   L"_DOTBLANK",  L"_ORIGIN",
                    L"_ORIGIN2",      L"_OPEN",        L"_OPEN90",     L"_OPEN30",    L"_CLOSED",
                    L"_SMALL",        L"_NONE",        L"_OBLIQUE",    L"_BOXFILLED", L"_BOXBLANK",
                    L"_CLOSEDBLANK",  L"_DATUMFILLED", L"_DATUMBLANK", L"_INTEGRAL",  L"_ARCHTICK",
                    L"Browse. . ."})),
        number(L"ArrowheadSize", L"Leader arrow length"),
        yesNo(L"DrawHangers2D", L"Draw hangers in 2D"),
        suggestion(L"pressureDropTag", L"Pressure drop report duct ID block", kBrowse),
        option(L"scheduleTitleJustification", L"Schedule title justification",
               OptionKind::ChoiceText, asText({L"Left", L"Center"})),
        option(L"scheduleColumnJustification", L"Schedule column label justification",
               OptionKind::ChoiceText, asText({L"Left", L"Center"})),
        text(L"scheduleTitleContinued", L"Schedule title continued label"),
    });
    return rows;
}

// Stored texts that no entry has pass through unchanged, except on the coded choices.
bool passesUnknownTexts(const OptionRowDef& row) {
    // The user sees entry texts, not codes, so an unknown code on these kinds must not reach the
    // cell as if it were a value.
    return row.kind != OptionKind::Choice && row.kind != OptionKind::YesNo;
}

} // namespace

const std::vector<OptionRowDef>& optionRows() {
    // Built on the first call, not at start-up, because buildRows copies the constants above and
    // they must already be constructed. Callers can keep the reference, as the table lives until
    // the program ends.
    static const std::vector<OptionRowDef> rows = buildRows();
    return rows;
}

// Tries the entries, then the load fallback, then passing the text through. For DIFFCALLOUT a
// stored "2" gives "Circle", while "99" has no entry and no fallback and returns false with value
// untouched. For TOP CON an unknown code gives "Elbow".
bool optionValueOfStored(const OptionRowDef& row, const CString& stored, CString& value) {
    // Entries stored as their own text need no look-up.
    if (row.kind != OptionKind::ChoiceText && row.kind != OptionKind::OpenChoice) {
        for (const OptionEntry& entry : row.entries) {
            if (entry.code == stored) {
                value = entry.text;
                return true;
            }
        }
    }
    // Comes before the pass-through, so a row with a load fallback does not show an unknown stored
    // text as it stands.
    if (!row.loadFallback.IsEmpty()) {
        value = row.loadFallback;
        return true;
    }
    if (passesUnknownTexts(row)) {
        value = stored;
        return true;
    }
    return false;
}

// The reverse look-up: "Flat oval" on a duct shape row gives "FLAT OVAL". Unlike loading, it
// cannot report a miss; without a save fallback a text that has no entry comes back unchanged, on
// a coded choice too.
CString optionStoredOfValue(const OptionRowDef& row, const CString& value) {
    if (row.kind != OptionKind::ChoiceText && row.kind != OptionKind::OpenChoice) {
        for (const OptionEntry& entry : row.entries) {
            if (entry.text == value) {
                return entry.code;
            }
        }
    }
    return row.saveFallback.IsEmpty() ? value : row.saveFallback;
}

const CString& optionsBrowseText() {
    return kBrowse;
}
