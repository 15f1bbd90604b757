/*
 * Provides the string functions, conversion between text and values, console output, and the
 * loading of program files. Loading goes from loadPath, which finds the file, to readFile, which
 * decodes it and evaluates its expressions one after another; loadFile joins the two under a depth
 * guard. READ uses the same Reader but returns one expression without evaluating it. In both
 * places input that ends too early arrives as Incomplete and is turned into a LispError, so
 * callers have one kind of error to handle.
 */
#include "ed/aced.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"
#include "mfc/wformat.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lisp {
namespace {

void write(const std::wstring& text) {
    // The text is passed as an argument and not as the format, so percent signs in it are printed
    // as they are.
    acutPrintf(L"%s", text.c_str());
}

int32_t clampToInt(long long value) {
    return static_cast<int32_t>(
        std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value)));
}

// Each expression is evaluated before the next is read, so later ones can use what earlier ones
// defined. The value of the last is returned, or nil for a file without expressions.
Value readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A failed open sets the fail state without end of file, which is what this test picks out.
    if (!in && !in.eof()) {
        throw LispError(L"LOAD failed: \"" + widen(path.string()) + L"\"");
    }
    std::wstring text = widen(bytes.str());
    Reader reader(text);
    Value last;
    try {
        while (!reader.atEnd()) {
            last = eval(reader.read());
        }
    } catch (const Incomplete& e) {
        throw LispError(incompleteMessage(e));
    }
    return last;
}

// Relative names are taken from the current directory, then from the support folders;
// ".lsp" is tried when the name as given does not exist. Empty when there is no such file.
std::filesystem::path loadPath(const std::wstring& name) {
    std::filesystem::path path(narrow(name));
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        return path;
    }
    // The comparison is exact, so a name ending in ".LSP" also gets a second try with ".lsp"
    // added.
    const bool addExtension = path.extension() != ".lsp";
    if (addExtension) {
        std::filesystem::path withExtension = path;
        // Appends and does not replace: "part.v2" becomes "part.v2.lsp".
        withExtension += ".lsp";
        if (std::filesystem::is_regular_file(withExtension, error)) {
            return withExtension;
        }
    }
    std::wstring found = findFile(name);
    if (found.empty() && addExtension) {
        found = findFile(name + L".lsp");
    }
    return found.empty() ? std::filesystem::path() : std::filesystem::path(narrow(found));
}

} // namespace

std::wstring widen(const std::string& utf8) {
    return qvfmt::widen(utf8);
}

std::string narrow(const std::wstring& text) {
    return qvfmt::narrow(text);
}

Value loadFile(const std::wstring& name) {
    std::filesystem::path path = loadPath(name);
    if (path.empty()) {
        throw LispError(L"LOAD failed: \"" + name + L"\"");
    }
    DepthGuard guard; // a file that loads itself runs out of depth, not of stack
    return readFile(path);
}

void registerTextBuiltins() {
    defineFunction(L"STRCAT", [](Args& a) {
        std::wstring out;
        for (const auto& v : a) {
            out += stringArg(v);
        }
        return makeStr(out);
    });
    defineFunction(L"STRLEN", [](Args& a) {
        size_t length = 0;
        for (const auto& v : a) {
            length += stringArg(v).size();
        }
        return makeInt(static_cast<int32_t>(length));
    });
    defineFunction(L"SUBSTR", [](Args& a) {
        checkArity(a, 2, 3);
        const std::wstring& text = stringArg(a[0]);
        int32_t start = intArg(a[1]);
        if (start < 1) {
            throw LispError(L"bad argument value: positive: " + std::to_wstring(start));
        }
        // Without a length the largest integer is used, and substr cuts it down to the characters
        // available.
        int32_t length = a.size() == 3 ? intArg(a[2]) : INT32_MAX;
        if (length < 0) {
            throw LispError(L"bad argument value: non-negative: " + std::to_wstring(length));
        }
        size_t from = static_cast<size_t>(start - 1);
        // LISP counts from 1: (substr "abcde" 2 3) takes three characters from index 1, "bcd". A
        // start beyond the text gives an empty string, where substr itself could throw.
        return makeStr(from >= text.size() ? L"" : text.substr(from, static_cast<size_t>(length)));
    });
    defineFunction(L"STRCASE", [](Args& a) {
        checkArity(a, 1, 2);
        std::wstring text = stringArg(a[0]);
        bool lower = a.size() == 2 && a[1];
        for (auto& c : text) {
            c = static_cast<wchar_t>(lower ? std::towlower(c) : std::towupper(c));
        }
        return makeStr(text);
    });
    defineFunction(L"ITOA", [](Args& a) {
        checkArity(a, 1, 1);
        return makeStr(std::to_wstring(intArg(a[0])));
    });
    defineFunction(L"ATOI", [](Args& a) {
        checkArity(a, 1, 1);
        // Reads the leading digits and ignores the rest, so "12abc" gives 12 and text without a
        // number gives 0. Values beyond 32 bits stop at the nearest limit and do not wrap.
        return makeInt(clampToInt(std::wcstoll(stringArg(a[0]).c_str(), nullptr, 10)));
    });
    defineFunction(L"ATOF", [](Args& a) {
        checkArity(a, 1, 1);
        double value = std::wcstod(stringArg(a[0]).c_str(), nullptr);
        // Text that reads as infinity, as not-a-number or as a value too large for a double gives
        // 0.0.
        return makeReal(std::isfinite(value) ? value : 0.0);
    });
    defineFunction(L"ASCII", [](Args& a) {
        checkArity(a, 1, 1);
        const std::wstring& text = stringArg(a[0]);
        return makeInt(text.empty() ? 0 : static_cast<int32_t>(text[0]));
    });
    defineFunction(L"CHR", [](Args& a) {
        checkArity(a, 1, 1);
        int32_t code = intArg(a[0]);
        // Zero and negative codes give an empty string, not a string holding a null character.
        return makeStr(code > 0 ? std::wstring(1, static_cast<wchar_t>(code)) : L"");
    });
    defineFunction(L"READ", [](Args& a) {
        checkArity(a, 0, 1);
        if (a.empty()) {
            return Value();
        }
        std::wstring text = stringArg(a[0]);
        Reader reader(text);
        try {
            // Only the first expression is returned and later text is ignored; blank text gives
            // nil.
            return reader.atEnd() ? nullptr : reader.read();
        } catch (const Incomplete& e) {
            throw LispError(incompleteMessage(e));
        }
    });
    defineFunction(L"VL-PRINC-TO-STRING", [](Args& a) {
        checkArity(a, 1, 1);
        return makeStr(princText(a[0]));
    });
    defineFunction(L"VL-PRIN1-TO-STRING", [](Args& a) {
        checkArity(a, 1, 1);
        return makeStr(prin1Text(a[0]));
    });
    defineFunction(L"PRINC", [](Args& a) {
        checkArity(a, 0, 2);
        if (a.empty()) {
            return symQuiet();
        }
        // Index 1 is the place of the optional second argument. The printed value is also the
        // result, so calls can be nested.
        writeOutput(a, 1, princText(a[0]));
        return a[0];
    });
    defineFunction(L"PRIN1", [](Args& a) {
        checkArity(a, 0, 2);
        if (a.empty()) {
            return symQuiet();
        }
        writeOutput(a, 1, prin1Text(a[0]));
        return a[0];
    });
    defineFunction(L"PRINT", [](Args& a) {
        checkArity(a, 0, 2);
        if (a.empty()) {
            return symQuiet();
        }
        // Unlike PRIN1, this starts a new line before the value and adds a space after it.
        writeOutput(a, 1, L"\n" + prin1Text(a[0]) + L" ");
        return a[0];
    });
    defineFunction(L"TERPRI", [](Args& a) {
        checkArity(a, 0, 0);
        write(L"\n");
        return Value();
    });
    defineFunction(L"PROMPT", [](Args& a) {
        checkArity(a, 1, 1);
        write(stringArg(a[0]));
        return Value();
    });
    defineFunction(L"LOAD", [](Args& a) {
        checkArity(a, 1, 2);
        const std::wstring& name = stringArg(a[0]);
        // The second argument is returned only when no file is found; errors raised while the file
        // runs still reach the caller.
        if (a.size() == 2 && loadPath(name).empty()) {
            return a[1];
        }
        return loadFile(name);
    });
    // Leaves the program by throwing, so whatever handles LispError sees it as an ordinary error.
    // The return type has to be stated because the body has no return from which to deduce Value.
    auto quit = [](Args& a) -> Value {
        checkArity(a, 0, 0);
        throw LispError(L"quit / exit abort");
    };
    defineFunction(L"EXIT", quit);
    defineFunction(L"QUIT", quit);
}

} // namespace lisp
