// The vl- list and string functions, sorting, wcmatch and catching errors as values.
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lisp {
namespace {

// Any result except nil counts as true. The item is wrapped in a one-element argument list for the
// call.
bool holds(const Value& fn, const Value& item) {
    Args args{item};
    return applyFunction(fn, args) != nullptr;
}

// Asks the LISP predicate whether a belongs ahead of b; the order of the two arguments is what
// gives the sort its direction.
bool before(const Value& less, const Value& a, const Value& b) {
    Args args{a, b};
    return applyFunction(less, args) != nullptr;
}

// A stable merge sort of positions by a LISP predicate. It only ever compares within the
// bounds, whatever the predicate answers, so an inconsistent one gives some order, never a
// fault.
std::vector<size_t> sortedPositions(const Args& items, const Value& less) {
    // Indexes are sorted and the items stay where they are, which serves both VL-SORT and
    // VL-SORT-I. For (3 1 2) with < the first pass gives 1 0 2 and the second 1 2 0.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::vector<size_t> merged(order.size());
    // Runs of the given width are already sorted and are merged in pairs, so the width doubles on
    // each pass. With fewer than two items the predicate is not called.
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t start = 0; start < order.size(); start += 2 * width) {
            // Both limits are cut to the list's length, since the last run may be short or have no
            // partner; then middle equals end and the run is simply copied.
            size_t middle = std::min(start + width, order.size());
            size_t end = std::min(start + 2 * width, order.size());
            size_t left = start;
            size_t right = middle;
            size_t out = start;
            while (left < middle && right < end) {
                // The right item goes first only if the predicate puts it ahead of the left one.
                // On a tie the left item wins, which keeps equal items in their original order.
                merged[out++] = before(less, items[order[right]], items[order[left]])
                                    ? order[right++]
                                    : order[left++];
            }
            while (left < middle) {
                merged[out++] = order[left++];
            }
            while (right < end) {
                merged[out++] = order[right++];
            }
        }
        // The pass has filled every position of merged, so it becomes the input of the next pass
        // and the old order becomes its scratch space.
        order.swap(merged);
    }
    return order;
}

// Same integers and same symbols are one value to vl-sort, which keeps one of them.
bool sameAtom(const Value& a, const Value& b) {
    if (isType(a, Type::Int) && isType(b, Type::Int)) {
        return a->integer == b->integer;
    }
    if (isType(a, Type::Sym) && isType(b, Type::Sym)) {
        return a->text == b->text;
    }
    // Reals, strings and lists count as the same only when they are one object, so two separate
    // strings "a" both survive the sort.
    return a == b;
}

// An argument that is missing or nil gives the fallback. Negative values are refused, so a result
// can be passed to position without turning into a huge index.
int32_t indexArg(const Args& a, size_t index, int32_t fallback = 0) {
    if (a.size() <= index || !a[index]) {
        return fallback;
    }
    int32_t value = intArg(a[index]);
    if (value < 0) {
        throw LispError(L"bad argument value: non-negative: " + std::to_wstring(value));
    }
    return value;
}

// Expects a value that is not negative, as indexArg delivers with its default fallback.
size_t position(int32_t index) {
    return static_cast<size_t>(index);
}

// Characters to trim: a string of them.
std::wstring trimmedText(const std::wstring& set, const std::wstring& text, bool left, bool right) {
    // With a set of one space and the text " ab ", first is 1 and last is 2, so two characters are
    // kept. No match from the left means every character is to be trimmed.
    size_t first = left ? text.find_first_not_of(set) : 0;
    if (first == std::wstring::npos) {
        return L"";
    }
    size_t last = right ? text.find_last_not_of(set) : text.size() - 1;
    // When only the right side is trimmed and nothing remains, last is npos; npos - 0 + 1 wraps to
    // 0 and gives an empty string. Empty text is returned first because its size minus one is not
    // a valid index.
    return text.empty() ? text : text.substr(first, last - first + 1);
}

// Sizes above the largest 32-bit integer are reported as that integer and do not wrap to a
// negative number.
int32_t lengthOf(size_t n) {
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// Turns the "not found" of the string searches into nil and any other index into an integer
// counted from 0.
Value indexValue(size_t found) {
    return found == std::wstring::npos ? nullptr : makeInt(lengthOf(found));
}

// Accepts code 0, unlike CHR, and refuses values above the end of the Unicode range.
wchar_t characterArg(const Value& v) {
    int32_t code = intArg(v);
    if (code < 0 || code > 0x10FFFF) {
        throw LispError(L"bad argument value: character code: " + std::to_wstring(code));
    }
    return static_cast<wchar_t>(code);
}

int compareNoCase(const std::wstring& a, const std::wstring& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wint_t x = std::towupper(a[i]);
        wint_t y = std::towupper(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When the common part is equal the shorter string comes first, so "ab" sorts before "ABC".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

Value catchAllError(const std::wstring& message) {
    auto v = std::make_shared<Object>(Type::CatchAllError);
    // The message is kept in the text field, where VL-CATCH-ALL-ERROR-MESSAGE reads it back.
    v->text = message;
    return v;
}

std::filesystem::path pathArg(const Value& v) {
    return std::filesystem::path(narrow(stringArg(v)));
}

void registerListFunctions() {
    defineFunction(L"VL-SORT", [](Args& a) {
        checkArity(a, 2, 2);
        Args items = listElements(a[0]);
        Value less = functionOf(a[1]);
        Args sorted;
        for (size_t i : sortedPositions(items, less)) {
            // Only neighbours in the sorted order are compared, so (3 1 3 2) with < gives (1 2 3).
            // Equal atoms that the predicate leaves apart are both kept.
            if (sorted.empty() || !sameAtom(sorted.back(), items[i])) {
                sorted.push_back(items[i]);
            }
        }
        return makeList(sorted);
    });
    defineFunction(L"VL-SORT-I", [](Args& a) {
        checkArity(a, 2, 2);
        Args items = listElements(a[0]);
        Args positions;
        // Positions count from 0 in the original list and duplicates stay: (3 1 2) with < gives (1
        // 2 0).
        for (size_t i : sortedPositions(items, functionOf(a[1]))) {
            positions.push_back(makeInt(lengthOf(i)));
        }
        return makeList(positions);
    });
    defineFunction(L"ACAD_STRLSORT", [](Args& a) {
        checkArity(a, 1, 1);
        Args items = listElements(a[0]);
        // All items are checked before the sort, because the comparison reads their text without
        // looking at the type.
        for (const auto& item : items) {
            stringArg(item);
        }
        std::stable_sort(items.begin(), items.end(), [](const Value& x, const Value& y) {
            int order = compareNoCase(x->text, y->text);
            // Strings that differ only in case are ordered by character code, so "AB" comes before
            // "ab" whatever their order in the input.
            return order != 0 ? order < 0 : x->text < y->text;
        });
        return makeList(items);
    });
    defineFunction(L"VL-POSITION", [](Args& a) {
        checkArity(a, 2, 2);
        Args items = listElements(a[1]);
        for (size_t i = 0; i < items.size(); ++i) {
            if (equalValues(a[0], items[i], 0.0)) {
                return makeInt(lengthOf(i));
            }
        }
        return Value();
    });
    defineFunction(L"VL-REMOVE", [](Args& a) {
        checkArity(a, 2, 2);
        Args kept;
        for (const auto& item : listElements(a[1])) {
            // Every equal element is dropped, not just the first. Numbers compare by value, so
            // removing 1 also removes 1.0.
            if (!equalValues(a[0], item, 0.0)) {
                kept.push_back(item);
            }
        }
        return makeList(kept);
    });
    // Builds both variants of the function; keepWhen is the predicate's answer for which an
    // element is kept. It is captured by value because the returned lambda outlives this call.
    auto removeIf = [](bool keepWhen) {
        return [keepWhen](Args& a) {
            checkArity(a, 2, 2);
            Value fn = functionOf(a[0]);
            Args kept;
            for (const auto& item : listElements(a[1])) {
                if (holds(fn, item) == keepWhen) {
                    kept.push_back(item);
                }
            }
            return makeList(kept);
        };
    };
    defineFunction(L"VL-REMOVE-IF", removeIf(false));
    defineFunction(L"VL-REMOVE-IF-NOT", removeIf(true));
    auto memberIf = [](bool wanted) {
        return [wanted](Args& a) {
            checkArity(a, 2, 2);
            Value fn = functionOf(a[0]);
            // Called for its check alone: a dotted list is refused before the predicate sees any
            // element. The loop then walks the original cells, so the result is the rest of the
            // caller's own list.
            listElements(a[1]);
            for (Value cell = a[1]; isCons(cell); cell = cell->cdr) {
                if (holds(fn, cell->car) == wanted) {
                    return cell;
                }
            }
            return Value();
        };
    };
    defineFunction(L"VL-MEMBER-IF", memberIf(true));
    defineFunction(L"VL-MEMBER-IF-NOT", memberIf(false));
    // vl-some and vl-every take the lists side by side, as mapcar does.
    auto across = [](bool every) {
        return [every](Args& a) {
            checkArity(a, 2, SIZE_MAX);
            Value fn = functionOf(a[0]);
            for (auto& args : sideBySide(a, 1)) {
                Value result = applyFunction(fn, args);
                if (!every && result) {
                    return result;
                }
                if (every && !result) {
                    return Value();
                }
            }
            // Reached when no row decided the matter, also when one of the lists is empty:
            // vl-every then gives T and vl-some nil.
            return every ? symT() : Value();
        };
    };
    defineFunction(L"VL-SOME", across(false));
    defineFunction(L"VL-EVERY", across(true));
    defineFunction(L"VL-LIST*", [](Args& a) {
        checkArity(a, 1, SIZE_MAX);
        Value tail = a.back();
        // The last argument becomes the tail and not an element, so (vl-list* 1 2 '(3 4)) gives (1
        // 2 3 4), and an atom in last place gives a dotted list. The arity check ensures that
        // back() has an element to return.
        return makeList(Args(a.begin(), a.end() - 1), tail);
    });
    // nil for a dotted list, which has no proper length.
    defineFunction(L"VL-LIST-LENGTH", [](Args& a) {
        checkArity(a, 1, 1);
        size_t n = 0;
        Value cell = a[0];
        if (cell && !isCons(cell)) {
            badArgument(L"listp", cell);
        }
        for (; isCons(cell); cell = cell->cdr) {
            ++n;
        }
        // The loop stops at the first thing that is not a cons: nil for a proper list, or the atom
        // that ends a dotted one.
        return cell ? nullptr : makeInt(lengthOf(n));
    });
    defineFunction(L"VL-SYMBOLP", [](Args& a) {
        checkArity(a, 1, 1);
        // A symbol with an empty name does not count as one.
        return boolValue(isType(a[0], Type::Sym) && !a[0]->text.empty());
    });
    defineFunction(L"VL-SYMBOL-NAME", [](Args& a) {
        checkArity(a, 1, 1);
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        return makeStr(a[0]->text);
    });
    defineFunction(L"VL-SYMBOL-VALUE", [](Args& a) {
        checkArity(a, 1, 1);
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        // The value comes from eval, the same way BOUNDP gets it, whereas DEFUN-Q-LIST-REF asks
        // lookupGlobal.
        return eval(a[0]);
    });
}

void registerStringFunctions() {
    defineFunction(L"WCMATCH", [](Args& a) {
        checkArity(a, 2, 2);
        return boolValue(wildcardMatch(stringArg(a[0]), stringArg(a[1])));
    });
    defineFunction(L"VL-STRING-SEARCH", [](Args& a) {
        checkArity(a, 2, 3);
        const std::wstring& pattern = stringArg(a[0]);
        const std::wstring& text = stringArg(a[1]);
        size_t from = position(indexArg(a, 2));
        // A start equal to the length is still allowed and lets an empty pattern match at the end;
        // beyond that the answer is nil. Searching "abcb" for "b" from 2 gives 3, counted from the
        // front of the text.
        return from > text.size() ? nullptr : indexValue(text.find(pattern, from));
    });
    // Only the first occurrence at or after the start is replaced.
    defineFunction(L"VL-STRING-SUBST", [](Args& a) {
        checkArity(a, 3, 4);
        const std::wstring& replacement = stringArg(a[0]);
        const std::wstring& pattern = stringArg(a[1]);
        // A copy, because the replacement is made in place and the argument's own string must stay
        // unchanged.
        std::wstring text = stringArg(a[2]);
        size_t from = position(indexArg(a, 3));
        // A start beyond the text counts as not found, so the text is returned unaltered.
        size_t found = from > text.size() ? std::wstring::npos : text.find(pattern, from);
        if (found != std::wstring::npos) {
            text.replace(found, pattern.size(), replacement);
        }
        return makeStr(text);
    });
    // Makes the three trim functions from one body; the flags say which ends are trimmed.
    auto trim = [](bool left, bool right) {
        return [left, right](Args& a) {
            checkArity(a, 2, 2);
            return makeStr(trimmedText(stringArg(a[0]), stringArg(a[1]), left, right));
        };
    };
    defineFunction(L"VL-STRING-TRIM", trim(true, true));
    defineFunction(L"VL-STRING-LEFT-TRIM", trim(true, false));
    defineFunction(L"VL-STRING-RIGHT-TRIM", trim(false, true));
    // From the end, the last occurrence at or after the start.
    defineFunction(L"VL-STRING-POSITION", [](Args& a) -> Value {
        checkArity(a, 2, 4);
        wchar_t c = characterArg(a[0]);
        const std::wstring& text = stringArg(a[1]);
        size_t from = position(indexArg(a, 2));
        bool fromEnd = a.size() == 4 && a[3];
        if (from >= text.size()) {
            return nullptr;
        }
        // rfind searches the whole text, so its hit can lie before the start and is rejected on
        // the next line. For code 97 in "abc" from 1 it finds 0, and the result is nil. The index
        // counts from the front in both directions.
        size_t found = fromEnd ? text.rfind(c) : text.find(c, from);
        return found == std::wstring::npos || found < from ? nullptr : indexValue(found);
    });
    // Characters of the source set beyond the end of the destination set stay as they are.
    defineFunction(L"VL-STRING-TRANSLATE", [](Args& a) {
        checkArity(a, 3, 3);
        const std::wstring& source = stringArg(a[0]);
        const std::wstring& destination = stringArg(a[1]);
        std::wstring text = stringArg(a[2]);
        for (auto& c : text) {
            // The first occurrence in the source set decides, and each character is looked up
            // once, so a replacement is not translated again. Source "abc" and destination "12"
            // turn "cab" into "c12".
            size_t at = source.find(c);
            if (at != std::wstring::npos && at < destination.size()) {
                c = destination[at];
            }
        }
        return makeStr(text);
    });
    defineFunction(L"VL-STRING->LIST", [](Args& a) {
        checkArity(a, 1, 1);
        Args codes;
        for (wchar_t c : stringArg(a[0])) {
            // Gives the codes in the form that VL-LIST->STRING takes, so the two functions undo
            // each other.
            codes.push_back(makeInt(static_cast<int32_t>(c)));
        }
        return makeList(codes);
    });
    defineFunction(L"VL-LIST->STRING", [](Args& a) {
        checkArity(a, 1, 1);
        std::wstring text;
        for (const auto& code : listElements(a[0])) {
            // Each element is checked as it is added, so one bad code ends the call and no partial
            // string is returned.
            text += characterArg(code);
        }
        return makeStr(text);
    });
    defineFunction(L"VL-STRING-ELT", [](Args& a) {
        checkArity(a, 2, 2);
        const std::wstring& text = stringArg(a[0]);
        int32_t at = indexArg(a, 1);
        // The index counts from 0 and has to be below the length, so an empty string raises the
        // error for any index.
        if (position(at) >= text.size()) {
            throw LispError(L"bad argument value: position: " + std::to_wstring(at));
        }
        return makeInt(static_cast<int32_t>(text[position(at)]));
    });
    // The length of the common part of the two strings from the two starts.
    defineFunction(L"VL-STRING-MISMATCH", [](Args& a) {
        checkArity(a, 2, 5);
        const std::wstring& first = stringArg(a[0]);
        const std::wstring& second = stringArg(a[1]);
        size_t i = position(indexArg(a, 2));
        size_t j = position(indexArg(a, 3));
        bool ignoreCase = a.size() == 5 && a[4];
        size_t n = 0;
        // A start beyond either string skips the loop and gives 0. For "abcd" and "abxy" from the
        // beginning, two characters agree and the third pair ends the count.
        while (i + n < first.size() && j + n < second.size()) {
            wchar_t x = first[i + n];
            wchar_t y = second[j + n];
            if (ignoreCase ? std::towupper(x) != std::towupper(y) : x != y) {
                break;
            }
            ++n;
        }
        return makeInt(lengthOf(n));
    });
}

// File names as the programs write them: "\" separates folders as well as "/".
size_t nameStart(const std::wstring& path) {
    size_t separator = path.find_last_of(L"/\\");
    // "a/b.c" gives 2 and a bare name gives 0. A path that ends in a separator gives its full
    // length, which means an empty name.
    return separator == std::wstring::npos ? 0 : separator + 1;
}

// Where the extension of the last name starts; npos when there is none.
size_t extensionStart(const std::wstring& path) {
    size_t start = nameStart(path);
    size_t dot = path.rfind(L'.');
    // A dot in a folder name does not count: in "a.b/c" it sits at 1, before the name at 4. A dot
    // that starts the name does not count either, so ".profile" has no extension.
    return dot == std::wstring::npos || dot <= start ? std::wstring::npos : dot;
}

// A folder listing's pattern: "*" and "?" as wildcards, letters of either case.
bool listedName(const std::wstring& name, const std::wstring& pattern) {
    // Taken as every name, including those without a dot, which the pattern read literally would
    // leave out.
    if (pattern == L"*.*") {
        return true;
    }
    std::wstring escaped;
    for (wchar_t c : pattern) {
        if (c != L'*' && c != L'?') {
            // The back quote makes wildcardMatch take the next character literally, so its other
            // special characters have no effect in a listing. The pattern "a?.x" becomes "`A?`.`X"
            // and is matched against the name in upper case.
            escaped += L'`';
        }
        escaped += static_cast<wchar_t>(std::towupper(c));
    }
    return wildcardMatch(upperCase(name), escaped);
}

// Arguments that are nil count as missing: the current folder, all names, and both files and
// folders. A folder that cannot be opened gives nil and not an error.
Value listFolder(const Args& a) {
    namespace fs = std::filesystem;
    fs::path folder = a.empty() || !a[0] ? fs::path(".") : pathArg(a[0]);
    std::wstring pattern = a.size() > 1 && a[1] ? stringArg(a[1]) : L"*.*";
    int32_t kinds = a.size() > 2 && a[2] ? intArg(a[2]) : 0; // -1 folders, 1 files, 0 both
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return nullptr;
    }
    std::vector<std::wstring> names;
    // An error during increment turns the iterator into the end iterator, so the listing stops
    // there with the names found so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        bool isFolder = it->is_directory(error);
        if ((kinds < 0 && !isFolder) || (kinds > 0 && isFolder)) {
            continue;
        }
        std::wstring name = widen(it->path().filename().string());
        if (listedName(name, pattern)) {
            names.push_back(name);
        }
    }
    // Directories are read in no particular order, so the names are sorted to give a repeatable
    // result.
    std::sort(names.begin(), names.end());
    Args values;
    for (const auto& name : names) {
        values.push_back(makeStr(name));
    }
    return makeList(values);
}

void registerFileNameFunctions() {
    defineFunction(L"VL-FILENAME-BASE", [](Args& a) {
        checkArity(a, 1, 1);
        const std::wstring& path = stringArg(a[0]);
        size_t start = nameStart(path);
        size_t dot = extensionStart(path);
        // Without an extension the count is npos, which substr takes as the rest of the string.
        // For "a/b.c" start is 2 and dot is 3, so one character, "b", is returned.
        return makeStr(path.substr(start, dot == std::wstring::npos ? dot : dot - start));
    });
    defineFunction(L"VL-FILENAME-EXTENSION", [](Args& a) -> Value {
        checkArity(a, 1, 1);
        const std::wstring& path = stringArg(a[0]);
        size_t dot = extensionStart(path);
        // The dot is part of the result, so "b.c" gives ".c".
        return dot == std::wstring::npos ? nullptr : makeStr(path.substr(dot));
    });
    defineFunction(L"VL-FILENAME-DIRECTORY", [](Args& a) {
        checkArity(a, 1, 1);
        const std::wstring& path = stringArg(a[0]);
        size_t start = nameStart(path);
        // Drops the separator as well: "a/b" gives "a". A name without a folder gives an empty
        // string.
        return makeStr(path.substr(0, start == 0 ? 0 : start - 1));
    });
    defineFunction(L"VL-FILE-DIRECTORY-P", [](Args& a) {
        checkArity(a, 1, 1);
        std::error_code error;
        return boolValue(std::filesystem::is_directory(pathArg(a[0]), error));
    });
    defineFunction(L"VL-DIRECTORY-FILES", [](Args& a) {
        checkArity(a, 0, 3);
        return listFolder(a);
    });
    defineFunction(L"VL-FILE-SIZE", [](Args& a) -> Value {
        checkArity(a, 1, 1);
        std::error_code error;
        std::filesystem::path path = pathArg(a[0]);
        // A folder reports 0, which sets it apart from a missing file, where the result is nil.
        if (std::filesystem::is_directory(path, error)) {
            return makeInt(0);
        }
        auto size = std::filesystem::file_size(path, error);
        return error ? nullptr : makeInt(lengthOf(static_cast<size_t>(size)));
    });
    defineFunction(L"VL-FILE-DELETE", [](Args& a) {
        checkArity(a, 1, 1);
        std::error_code error;
        std::filesystem::path path = pathArg(a[0]);
        // The first test keeps folders from being deleted, since remove would also take an empty
        // one. The result is T only if a file was in fact removed.
        return boolValue(std::filesystem::is_regular_file(path, error) &&
                         std::filesystem::remove(path, error));
    });
    // Never over an existing file, as on the original.
    defineFunction(L"VL-FILE-RENAME", [](Args& a) {
        checkArity(a, 2, 2);
        std::error_code error;
        std::filesystem::path from = pathArg(a[0]);
        std::filesystem::path to = pathArg(a[1]);
        // The target has to be tested beforehand because std::filesystem::rename may replace an
        // existing file.
        if (!std::filesystem::exists(from, error) || std::filesystem::exists(to, error)) {
            return Value();
        }
        std::filesystem::rename(from, to, error);
        return boolValue(!error);
    });
    // The number of bytes copied; nil when the target exists (unless appending) or fails.
    defineFunction(L"VL-FILE-COPY", [](Args& a) -> Value {
        checkArity(a, 2, 3);
        std::filesystem::path from = pathArg(a[0]);
        std::filesystem::path to = pathArg(a[1]);
        bool append = a.size() == 3 && a[2];
        std::error_code error;
        // Without appending, an existing target is refused here, before the output stream is
        // opened, because opening it would empty the file.
        if (!std::filesystem::is_regular_file(from, error) ||
            (!append && std::filesystem::exists(to, error))) {
            return nullptr;
        }
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, append ? std::ios::binary | std::ios::app : std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The source is held in memory in full before anything is written, so a file can be
        // appended to itself without reading its own new data.
        std::string data = bytes.str();
        out << data;
        // Pushes buffered data out so that a failed write shows in the state of out before it is
        // tested.
        out.flush();
        return in && out ? makeInt(lengthOf(data.size())) : nullptr;
    });
    // A name for a new file: the pattern's folder (or the one given, or the temporary
    // folder), its name with a number after it, and its extension (or the one given).
    defineFunction(L"VL-FILENAME-MKTEMP", [](Args& a) -> Value {
        checkArity(a, 0, 3);
        constexpr int kMaxNumbered = 999;
        std::wstring pattern = !a.empty() && a[0] ? stringArg(a[0]) : L"$VL~~";
        size_t start = nameStart(pattern);
        size_t dot = extensionStart(pattern);
        // A folder in the pattern takes precedence; the second argument and the temporary folder
        // are used only when the pattern has none.
        std::wstring folder = start > 0 ? pattern.substr(0, start - 1) : L"";
        if (folder.empty()) {
            folder = a.size() > 1 && a[1] ? stringArg(a[1])
                                          : widen(std::filesystem::temp_directory_path().string());
        }
        std::wstring base = pattern.substr(start, dot == std::wstring::npos ? dot : dot - start);
        std::wstring extension = dot != std::wstring::npos ? pattern.substr(dot) : L"";
        if (a.size() > 2 && a[2]) {
            extension = stringArg(a[2]);
        }
        std::error_code error;
        // Returns the first name not in use and does not create the file, so a second call before
        // it is created gives the same name. The pattern "tmp/part.txt" first tries
        // "tmp/part001.txt"; when all 999 are taken the result is nil.
        for (int n = 1; n <= kMaxNumbered; ++n) {
            wchar_t number[8];
            std::swprintf(number, 8, L"%03d", n);
            std::wstring name = folder + L"/" + base + number + extension;
            if (!std::filesystem::exists(std::filesystem::path(narrow(name)), error)) {
                return makeStr(name);
            }
        }
        return nullptr;
    });
    defineFunction(L"VL-MKDIR", [](Args& a) {
        checkArity(a, 1, 1);
        std::error_code error;
        // Only the last folder of the path is created, so its parent has to exist. A folder that
        // already exists gives nil.
        return boolValue(std::filesystem::create_directory(pathArg(a[0]), error));
    });
}

void registerCatchFunctions() {
    // An error inside becomes the value: the evaluation goes on, *error* is not called.
    defineFunction(L"VL-CATCH-ALL-APPLY", [](Args& a) {
        checkArity(a, 2, 2);
        try {
            // Declared inside the try block, so it is destroyed before the handler below builds
            // the error value. Resolving the function and unpacking the list also happen inside,
            // so errors from those steps are caught too.
            CatchBoundary catcher;
            Value fn = functionOf(a[0]);
            Args args = listElements(a[1]);
            return applyFunction(fn, args);
        } catch (const LispError& e) {
            return catchAllError(e.text);
        }
    });
    defineFunction(L"VL-CATCH-ALL-ERROR-P", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(isType(a[0], Type::CatchAllError));
    });
    defineFunction(L"VL-CATCH-ALL-ERROR-MESSAGE", [](Args& a) {
        checkArity(a, 1, 1);
        if (!isType(a[0], Type::CatchAllError)) {
            // An ordinary value has no stored message, so it is reported as a bad argument;
            // programs can test it first with VL-CATCH-ALL-ERROR-P.
            badArgument(L"vl-catch-all-apply-error", a[0]);
        }
        return makeStr(a[0]->text);
    });
}

} // namespace

void registerVlBuiltins() {
    registerListFunctions();
    registerStringFunctions();
    registerFileNameFunctions();
    registerCatchFunctions();
}

} // namespace lisp
