/*
 * Gives a SQLite connection case-insensitive text handling that covers Unicode, plus the Not and
 * '+' functions that translated Jet statements call. registerOn hooks everything up, after which
 * SQLite calls the static callbacks while it runs statements. Comparison and LIKE both rest on
 * foldedCodePoints, which turns UTF-8 into case-folded code points, so they agree on which letters
 * are equal. LIKE then splits the folded pattern into items and matches them against the folded
 * text, while upper and lower casing go through UTF-16 with ICU. No state is kept between calls.
 */
#include "dao/jettext.h"

#include "dao/jetsql.h"

#include <sqlite3.h>
#include <string>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <vector>

namespace jettext {
namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass for
// ASCII. Empty text counts as ASCII.
bool isAscii(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text's code points, each case-folded (a fold that yields several code points, such
// as a sharp s, keeps all of them); malformed bytes are taken one by one as they are.
std::u32string foldedCodePoints(const char* text, int length) {
    std::u32string out;
    out.reserve(static_cast<size_t>(length));
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text), i, length, c);
        if (c < 0) {
            // A malformed byte lands in the low surrogate range, so 0xFF becomes 0xDCFF.
            // Well-formed UTF-8 never decodes to a surrogate, so such a byte cannot compare equal
            // to a real character.
            out += static_cast<char32_t>(static_cast<unsigned char>(text[i - 1]) | 0xDC00);
            continue;
        }
        UChar units[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(units, n, c);
        UChar folded[8];
        UErrorCode error = U_ZERO_ERROR;
        int32_t foldedLength = u_strFoldCase(folded, 8, units, n, U_FOLD_CASE_DEFAULT, &error);
        if (U_FAILURE(error)) {
            out += static_cast<char32_t>(c);
            continue;
        }
        for (int32_t k = 0; k < foldedLength;) {
            UChar32 f;
            U16_NEXT(folded, k, foldedLength, f);
            out += static_cast<char32_t>(f);
        }
    }
    return out;
}

// Maps UTF-8 to UTF-16, changes its case, then maps it back. If either of the first two steps
// fails the input is returned unchanged; if the last fails the result is empty.
std::string caseMapped(const char* text, int length, bool upper) {
    // UTF-16 never needs more units than UTF-8 needs bytes, so the byte length is enough, with one
    // more for the terminator.
    std::vector<UChar> wide(static_cast<size_t>(length) + 1);
    int32_t wideLength = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8Lenient(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, text, length,
                         &error);
    if (U_FAILURE(error)) {
        return std::string(text, static_cast<size_t>(length));
    }
    // Case mapping can lengthen text, as when a sharp s becomes SS, hence three units of room for
    // each one. The empty locale name selects ICU's root rules, so the result does not vary with
    // the system's language.
    std::vector<UChar> mapped(static_cast<size_t>(wideLength) * 3 + 1);
    error = U_ZERO_ERROR;
    int32_t mappedLength = upper ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()),
                                                wide.data(), wideLength, "", &error)
                                 : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()),
                                                wide.data(), wideLength, "", &error);
    if (U_FAILURE(error)) {
        return std::string(text, static_cast<size_t>(length));
    }
    // One UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units.
    std::string out(static_cast<size_t>(mappedLength) * 3 + 1, '\0');
    int32_t outLength = 0;
    error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, mapped.data(),
                mappedLength, &error);
    out.resize(U_SUCCESS(error) ? static_cast<size_t>(outLength) : 0);
    return out;
}

int collate(void*, int aLength, const void* a, int bLength, const void* b) {
    return compareNoCase(static_cast<const char*>(a), aLength, static_cast<const char*>(b),
                         bLength);
}

const char* textArgument(sqlite3_value* value) {
    return reinterpret_cast<const char*>(sqlite3_value_text(value));
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // -1 means no escape character, which is also what a null third argument leaves in place.
    int escape = -1;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const char* e = textArgument(argv[2]);
        // The escape is folded like the pattern it will be compared with: ESCAPE 'A' has to become
        // 'a', because every 'A' in the folded pattern has.
        std::u32string points =
            foldedCodePoints(e, static_cast<int>(std::char_traits<char>::length(e)));
        if (points.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = static_cast<int>(points[0]);
    }
    // LIKE's arguments come as (pattern, text)
    sqlite3_result_int(ctx, like(textArgument(argv[0]), textArgument(argv[1]), escape) ? 1 : 0);
}

void caseFunction(sqlite3_context* ctx, sqlite3_value** argv, bool upper) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = textArgument(argv[0]);
    // The text is fetched before its byte count, since fetching it may convert the value to UTF-8
    // and so change the count. SQLITE_TRANSIENT below makes SQLite copy the result before the
    // local string is destroyed.
    std::string out = caseMapped(text, sqlite3_value_bytes(argv[0]), upper);
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    caseFunction(ctx, argv, true);
}
void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    caseFunction(ctx, argv, false);
}

// Jet's Not: -1 for false, 0 for true, null for null.
void notFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0.0 ? 0 : -1);
}

bool isNumber(sqlite3_value* value) {
    int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Jet's '+': two texts join; otherwise a sum, with a number kept whole while it can be.
void plusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int a = sqlite3_value_type(argv[0]);
    int b = sqlite3_value_type(argv[1]);
    if (a == SQLITE_NULL || b == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only two texts join: '1' + '2' gives '12', while 1 + '2' goes on to the sum and gives 3.
    if (a == SQLITE_TEXT && b == SQLITE_TEXT) {
        std::string out = textArgument(argv[0]);
        out += textArgument(argv[1]);
        sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
        return;
    }
    // sqlite3_value_numeric_type converts a value in place, so it works on copies and leaves the
    // arguments as they were. Both copies are freed at the end, on the error path too.
    sqlite3_value* left = sqlite3_value_dup(argv[0]);
    sqlite3_value* right = sqlite3_value_dup(argv[1]);
    // a text beside a number counts as the number it spells, as Jet converts it
    sqlite3_value_numeric_type(left);
    sqlite3_value_numeric_type(right);
    // Text that spells no number is still text after the conversion, and a blob is still a blob;
    // either ends in the error.
    if (!isNumber(left) || !isNumber(right)) {
        sqlite3_result_error(ctx, "qvjet:3464", -1);
    } else if (sqlite3_value_type(left) == SQLITE_INTEGER &&
               sqlite3_value_type(right) == SQLITE_INTEGER) {
        sqlite3_int64 sum = 0;
        // An integer sum that does not fit in 64 bits is redone in floating point:
        // 9223372036854775807 + 1 gives about 9.22e18 instead of wrapping round.
        if (__builtin_add_overflow(sqlite3_value_int64(left), sqlite3_value_int64(right), &sum)) {
            sqlite3_result_double(ctx, sqlite3_value_double(left) + sqlite3_value_double(right));
        } else {
            sqlite3_result_int64(ctx, sum);
        }
    } else {
        sqlite3_result_double(ctx, sqlite3_value_double(left) + sqlite3_value_double(right));
    }
    sqlite3_value_free(left);
    sqlite3_value_free(right);
}

// The pattern's items: a literal code point, or one of the two wildcards.
struct PatternItem {
    enum Kind { kLiteral, kAny, kOne } kind;
    char32_t c;
};

// The escape is tested before the wildcards, so with '\' as escape the pattern 50\% yields three
// literals: 5, 0 and %. An escape at the very end has nothing to protect and stands for itself.
std::vector<PatternItem> patternItems(const std::u32string& p, int escape) {
    std::vector<PatternItem> out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (escape >= 0 && p[i] == static_cast<char32_t>(escape) && i + 1 < p.size()) {
            out.push_back({PatternItem::kLiteral, p[++i]});
        } else if (p[i] == U'%') {
            out.push_back({PatternItem::kAny, 0});
        } else if (p[i] == U'_') {
            out.push_back({PatternItem::kOne, 0});
        } else {
            out.push_back({PatternItem::kLiteral, p[i]});
        }
    }
    return out;
}

// Wildcard matching that backtracks only to the last '%', so no pattern takes more than
// pattern length times text length steps.
bool matches(const std::vector<PatternItem>& p, const std::u32string& t) {
    size_t pi = 0, ti = 0;
    // npos means no '%' has been met yet, so a mismatch is final.
    size_t starItem = std::u32string::npos, starText = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi].kind == PatternItem::kAny) {
            // The '%' first tries to match nothing; its place and the current text position are
            // kept for a retry.
            starItem = pi++;
            starText = ti;
        } else if (pi < p.size() && (p[pi].kind == PatternItem::kOne || p[pi].c == t[ti])) {
            ++pi;
            ++ti;
        } else if (starItem != std::u32string::npos) {
            // Lets the last '%' swallow one more character and resumes just after it. For a%bc
            // against abbc, the c fails on the second b, so '%' takes the first b and bc then
            // matches the rest.
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so only '%' items may remain, as they can match nothing: ab% matches
    // ab.
    while (pi < p.size() && p[pi].kind == PatternItem::kAny) {
        ++pi;
    }
    return pi == p.size();
}

} // namespace

// The result is negative, zero or positive, as a SQLite collation needs. The ASCII shortcut must
// order text exactly as the folded path does, because one sort or index can mix both; that is why
// it folds to lower case, which puts '_' before the letters.
int compareNoCase(const char* a, int aLength, const char* b, int bLength) {
    if (isAscii(a, aLength) && isAscii(b, bLength)) {
        int n = aLength < bLength ? aLength : bLength;
        for (int i = 0; i < n; ++i) {
            char x = foldAscii(a[i]);
            char y = foldAscii(b[i]);
            if (x != y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
            }
        }
        // With an equal common part the shorter text sorts first: ab against ABC gives -1.
        return aLength - bLength;
    }
    std::u32string x = foldedCodePoints(a, aLength);
    std::u32string y = foldedCodePoints(b, bLength);
    return x.compare(y);
}

// Both strings must end in a null byte. The escape is compared with the folded pattern, so pass it
// already folded, or a negative number for none.
bool like(const char* pattern, const char* text, int escape) {
    std::u32string p =
        foldedCodePoints(pattern, static_cast<int>(std::char_traits<char>::length(pattern)));
    std::u32string t =
        foldedCodePoints(text, static_cast<int>(std::char_traits<char>::length(text)));
    return matches(patternItems(p, escape), t);
}

// Reusing the names NOCASE and like replaces SQLite's built-in versions on this connection. An
// index built with NOCASE is stored in the order compareNoCase gives, so a change to that order
// makes existing indexes wrong until they are rebuilt.
void registerOn(sqlite3* db) {
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collate, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite calls the two-argument form for a plain LIKE and the three-argument form when there
    // is an ESCAPE clause, so both are registered.
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "qv_upper", 1, flags, nullptr, upperFunction, nullptr, nullptr);
    sqlite3_create_function(db, "qv_lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr);
    sqlite3_create_function(db, jetsql::kNotFunction, 1, flags, nullptr, notFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, jetsql::kPlusFunction, 2, flags, nullptr, plusFunction, nullptr,
                            nullptr);
}

} // namespace jettext
