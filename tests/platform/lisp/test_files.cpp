// Files as LISP values, and finding files in the current folder and the support folders.
#include "lisp_fixture.h"

#include "db/dbmain.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs in a folder of its own with a support folder beside it.
class LispFiles : public LispTest {
protected:
    // Sets up the temporary folder that each test works in. The process id in the name keeps test
    // processes running at the same time apart, while tests within one process reuse the name,
    // because TearDown deletes the folder. The old current folder and support path have to be read
    // before they are replaced, since TearDown restores them from these members.
    void SetUp() override {
        LispTest::SetUp();
        m_folder = fs::temp_directory_path() / ("qv-lisp-files-" + std::to_string(getpid()));
        // Creating the nested folder also creates m_folder, its parent.
        fs::create_directories(m_folder / "support");
        m_before = fs::current_path();
        fs::current_path(m_folder);
        m_supportBefore = acdbHostApplicationServices()->supportPath();
        acdbHostApplicationServices()->setSupportPath({(m_folder / "support").wstring()});
    }
    // Undoes SetUp in reverse, with the base class last. The process must leave m_folder before it
    // is removed, or the next SetUp would ask for a current folder that no longer exists.
    void TearDown() override {
        acdbHostApplicationServices()->setSupportPath(m_supportBefore);
        fs::current_path(m_before);
        fs::remove_all(m_folder);
        LispTest::TearDown();
    }
    // Returns the raw bytes, with no line end or character conversion, so tests can check the
    // encoding on disk. A missing file gives an empty string, just as an empty file does.
    std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path m_folder;
    fs::path m_before;
    std::vector<std::wstring> m_supportBefore;
};

} // namespace

// The cases run in order and share the global f, so each one relies on the file the earlier ones
// left. In the last read, two characters take "fi", read-line consumes the rest of that line, and
// the next character is the S (83) of the second line.
TEST_F(LispFiles, LinesWrittenAreReadBack) {
    check({
        {L"(setq f (open \"notes.txt\" \"w\")) (list (type f) f)", L"(FILE #<FILE \"notes.txt\">)"},
        {L"(write-line \"first\" f) (princ 'second f) (prin1 \"third\" f) (print 4 f) "
         L"(write-char 9731 f) (close f)",
         L"nil"},
        {L"(setq f (open \"notes.txt\" \"a\")) (write-line \""
         L"\u00e9t\u00e9\" f) (close f)",
         L"nil"},
        {L"(setq f (open \"notes.txt\" \"r\") lines nil)"
         L"(while (setq line (read-line f)) (setq lines (cons line lines)))"
         L"(close f) (reverse lines)",
         L"(\"first\" \"SECOND\\\"third\\\"\" \"4 \u2603\u00e9t\u00e9\")"},
        {L"(setq f (open \"notes.txt\" \"r\")) (list (read-char f) (read-char f) (progn (read-line "
         L"f) (read-char f)))",
         L"(102 105 83)"},
        {L"(close f) (close f)", L"nil"},
        {L"(list (open \"missing/notes.txt\" \"r\") (open \"no-such-file\" \"r\"))", L"(nil nil)"},
    });
    // print puts a line end before the 4 and a blank after it. Character 9731 is stored as three
    // UTF-8 bytes, and the appended text continues on the same line because nothing ended it.
    EXPECT_EQ(contents(m_folder / "notes.txt"),
              "first\nSECOND\"third\"\n4 \xe2\x98\x83\xc3\xa9t\xc3\xa9\n");
}

// read-line drops both characters of a Windows line end. Reading the t (116) first leaves "wo" for
// the next call. A last line without an end still counts as a line, and only then do both readers
// return nil.
TEST_F(LispFiles, WindowsLineEndsAndAFinalLineWithoutEnd) {
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // LISP opens the file.
    std::ofstream(m_folder / "crlf.txt", std::ios::binary) << "one\r\ntwo\r\nlast";
    check({
        {L"(setq f (open \"crlf.txt\" \"r\")) (list (read-line f) (read-char f) (read-line f) "
         L"(read-line f) (read-line f) (read-char f))",
         L"(\"one\" 116 \"wo\" \"last\" nil nil)"},
    });
}

// The byte C3 announces a two-byte character, but "(" cannot continue it. It is returned alone as
// 195, and reading resumes at the very next byte, so neither "(" (40) nor the snowman (9731) is
// lost.
TEST_F(LispFiles, ABrokenCharacterIsReadAsItsFirstByte) {
    std::ofstream(m_folder / "broken.txt", std::ios::binary) << "\xc3(\xe2\x98\x83";
    check({
        {L"(setq f (open \"broken.txt\" \"r\")) (list (read-char f) (read-char f) (read-char f) "
         L"(read-char f))",
         L"(195 40 9731 nil)"},
    });
}

// The order matters: the second case creates x.txt, which the fourth can then open for reading. A
// file name is not accepted in place of a file value, and write-line without a file prints to the
// normal output.
TEST_F(LispFiles, MisusedFilesAreErrors) {
    check({
        {L"(open \"x.txt\" \"q\")", L"ERROR", L"; error: bad argument value: file mode: \"q\"\n"},
        {L"(setq f (open \"x.txt\" \"w\")) (read-line f)", L"ERROR",
         L"; error: bad argument value: file not open for reading: #<FILE \"x.txt\">\n"},
        {L"(close f) (write-line \"late\" f)", L"ERROR",
         L"; error: bad argument value: file closed: #<FILE \"x.txt\">\n"},
        {L"(setq f (open \"x.txt\" \"r\")) (princ \"no\" f)", L"ERROR",
         L"; error: bad argument value: file not open for writing: #<FILE \"x.txt\">\n"},
        {L"(read-line \"x.txt\")", L"ERROR", L"; error: bad argument type: filep: \"x.txt\"\n"},
        {L"(write-line 5)", L"ERROR", L"; error: bad argument type: stringp: 5\n"},
        {L"(write-line \"shown\")", L"\"shown\"", L"shown\n"},
    });
}

// Upper case sorts before lower case in the listing, though the pattern ignores case. Copying onto
// an existing file is refused unless the third argument is given, and then it appends: 5 bytes
// plus 1 make 6. A temporary name advances only once the earlier one exists on disk.
TEST_F(LispFiles, FoldersAndFilesAreListedCopiedRenamedAndDeleted) {
    std::ofstream(m_folder / "a.lsp") << "12345";
    std::ofstream(m_folder / "B.LSP") << "x";
    std::ofstream(m_folder / "c.txt") << "";
    check({
        {L"(list (vl-directory-files \".\" \"*.lsp\" 1) (vl-directory-files nil \"*.*\" -1) "
         L"(vl-directory-files \"nowhere\"))",
         L"((\"B.LSP\" \"a.lsp\") (\"support\") nil)"},
        {L"(list (vl-file-size \"a.lsp\") (vl-file-size \"support\") (vl-file-size \"none\") "
         L"(vl-file-directory-p \"support\") (vl-file-directory-p \"a.lsp\"))",
         L"(5 0 nil T nil)"},
        {L"(list (vl-file-copy \"a.lsp\" \"d.lsp\") (vl-file-copy \"a.lsp\" \"d.lsp\") "
         L"(vl-file-copy \"B.LSP\" \"d.lsp\" t) (vl-file-size \"d.lsp\"))",
         L"(5 nil 1 6)"},
        {L"(list (vl-filename-mktemp \"a.lsp\" \".\") (vl-filename-mktemp \"sub/log\" nil "
         L"\".txt\"))",
         L"(\"./a001.lsp\" \"sub/log001.txt\")"},
        {L"(close (open (vl-filename-mktemp \"a\" \".\" \".lsp\") \"w\")) (vl-filename-mktemp "
         L"\"a\" \".\" \".lsp\")",
         L"\"./a002.lsp\""},
        {L"(list (vl-file-rename \"d.lsp\" \"a.lsp\") (vl-file-rename \"d.lsp\" \"e.lsp\") "
         L"(vl-file-delete \"e.lsp\") (vl-file-delete \"e.lsp\") (vl-mkdir \"new\") (vl-mkdir "
         L"\"new\"))",
         L"(nil T T nil T nil)"},
    });
    // The refused rename must leave its target alone; d.lsp held six bytes by then, so an
    // overwrite would show here.
    EXPECT_EQ(contents(m_folder / "a.lsp"), "12345");
}

// findfile takes the name as written, so "tools" is not found, while load finds tools.lsp from the
// same name.
TEST_F(LispFiles, FindfileLooksInTheCurrentFolderThenTheSupportFolders) {
    std::ofstream(m_folder / "here.lsp") << "'here\n";
    std::ofstream(m_folder / "support" / "tools.lsp") << "(defun tool () 'from-support)\n";
    // These strings must outlive the check call, because the cases keep only pointers to their
    // characters.
    const std::wstring here = L"\"" + (m_folder / "here.lsp").wstring() + L"\"";
    const std::wstring tools = L"\"" + (m_folder / "support" / "tools.lsp").wstring() + L"\"";
    const LispCase cases[] = {
        {L"(findfile \"here.lsp\")", here.c_str()},
        {L"(findfile \"tools.lsp\")", tools.c_str()},
        {L"(list (findfile \"tools\") (findfile \"nothing.lsp\") (findfile \"\"))",
         L"(nil nil nil)"},
        {L"(load \"tools\") (tool)", L"FROM-SUPPORT"},
    };
    check(cases);
}

// load evaluates each form before reading the next, so "ok" appears ahead of the error, which then
// starts on a new line. In list.lsp the complete (princ 1) sits inside the open defun and
// therefore prints nothing.
TEST_F(LispFiles, AFileEndingInsideAFormSaysWhichKind) {
    std::ofstream(m_folder / "string.lsp") << "(princ \"ok\")\n(princ \"never closed)\n";
    std::ofstream(m_folder / "list.lsp") << "(defun f ()\n  (princ 1)\n";
    check({
        {L"(load \"string\")", L"ERROR", L"ok\n; error: malformed string on input\n"},
        {L"(load \"list\")", L"ERROR", L"; error: malformed list on input\n"},
    });
}
