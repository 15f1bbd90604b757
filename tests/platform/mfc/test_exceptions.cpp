/*
 * Checks the exception classes in four areas: the text each kind gives, who frees a thrown object,
 * the mapping between exceptions and status codes, and reporting through the UI service. Message
 * tests call GetErrorMessage with a caller's buffer, most of them through one helper. Exceptions
 * are thrown as pointers, so each catch block ends the object's life with Delete(). The reporting
 * test installs a scripted runner, so a message box becomes a log entry.
 */
#include "mfc/afxexcept.h"
#include "mfc/uiservice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CString messageOf(const CException& e, unsigned size = 256) {
    std::unique_ptr<wchar_t[]> text(new wchar_t[size]);
    text[0] = L'?';
    // The '?' put in first keeps an untouched buffer from matching an expected text.
    e.GetErrorMessage(text.get(), size);
    return CString(text.get());
}

TEST(ExceptionMessages, EachKindSaysWhatWentWrong) {
    EXPECT_EQ(messageOf(CMemoryException(FALSE)), L"Out of memory.");
    EXPECT_EQ(messageOf(CFileException(CFileException::fileNotFound, 2, L"C:\\Jobs\\HVAC.mdb")),
              L"C:\\Jobs\\HVAC.mdb: The file was not found.");
    EXPECT_EQ(messageOf(CFileException(CFileException::sharingViolation)),
              L"The file is in use by another process.");
    EXPECT_EQ(messageOf(COleException(DISP_E_TYPEMISMATCH)), L"Type mismatch.");
    // A code with no text of its own falls back to its eight hex digits.
    EXPECT_EQ(messageOf(COleException(static_cast<SCODE>(0x80001234u))),
              L"Automation error 0x80001234.");
    EXPECT_FALSE(messageOf(CNotSupportedException(FALSE)).IsEmpty());
    EXPECT_FALSE(messageOf(CInvalidArgException(FALSE)).IsEmpty());
}

TEST(ExceptionMessages, UserExceptionsHaveNoMessageButAnEmptyText) {
    CUserException e(FALSE);
    // The junk shows that the buffer is emptied even though the call returns FALSE.
    wchar_t text[8] = L"junk";
    EXPECT_FALSE(e.GetErrorMessage(text, 8));
    EXPECT_STREQ(text, L"");
}

TEST(ExceptionMessages, TextIsCutToTheBufferAndTerminated) {
    wchar_t text[5];
    CMemoryException e(FALSE);
    EXPECT_TRUE(e.GetErrorMessage(text, 5));
    // Five places hold four characters and the terminator, and a cut text still counts as success.
    EXPECT_STREQ(text, L"Out ");
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 5));
    EXPECT_FALSE(e.GetErrorMessage(text, 0));
}

TEST(ExceptionLifetime, HeapExceptionsAreDeletedAndStackOnesAreNot) {
    try {
        AfxThrowFileException(CFileException::accessDenied, 5, L"plan.dwg");
    } catch (CException* e) {
        auto* file = dynamic_cast<CFileException*>(e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->m_lOsError, 5);
        e->Delete(); // the sanitizer build sees a leak or a double free here
    }
    CMemoryException onStack; // auto-delete asked for, but it does not come from new
    onStack.Delete();
    // The copy must not pass for a heap object either, or Delete() would free stack memory.
    CMemoryException copy(onStack);
    copy.Delete();
    auto* kept = new COleException(E_FAIL);
    // Clearing the flag turns Delete() into a no-op for a heap object, so the plain delete below
    // is needed.
    kept->m_bAutoDelete = FALSE;
    kept->Delete();
    EXPECT_EQ(kept->m_sc, E_FAIL); // still alive
    delete kept;
}

TEST(ExceptionStatus, ProcessAndCheckErrorMapKindsToCodes) {
    COleException ole(DISP_E_OVERFLOW);
    EXPECT_EQ(COleException::Process(&ole), DISP_E_OVERFLOW);
    CMemoryException memory(FALSE);
    EXPECT_EQ(COleException::Process(&memory), E_OUTOFMEMORY);
    AfxCheckError(S_FALSE); // success codes pass
    try {
        // Out of memory arrives as its own exception type, not as a COleException carrying the
        // code.
        AfxCheckError(E_OUTOFMEMORY);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST(ExceptionReport, ReportErrorShowsTheMessageThroughTheUiService) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    COleException e(REGDB_E_CLASSNOTREG);
    EXPECT_EQ(e.ReportError(), IDOK);
    ASSERT_EQ(runner.log().size(), 1u);
    EXPECT_EQ(runner.log()[0].key, L"Class not registered.");
    // With no message to show, the box gets a fixed fallback text.
    CUserException silent(FALSE);
    silent.ReportError(MB_OK);
    EXPECT_EQ(runner.log()[1].key, L"No error message is available.");
}

} // namespace
