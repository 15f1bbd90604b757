/*
 * Decides whether an exception may free itself, and turns each kind of exception into message text
 * or a status code. The class's operator new notes the new address in a per-thread list, and the
 * CException constructor that runs next takes it out again, which marks the object as living on
 * the heap. Delete later relies on that mark. Each GetErrorMessage picks its text and passes it to
 * copyMessage, which cuts it to the caller's buffer, and ReportError shows the result. The
 * AfxThrow functions raise the exceptions with new, while AfxCheckError and COleException::Process
 * convert from and to status codes.
 */
#include "mfc/afxexcept.h"

#include "mfc/uiservice.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <vector>

namespace {

// Addresses handed out by CException::operator new whose constructor has not run yet.
thread_local std::vector<void*> pendingHeapExceptions;

// True only for an address that operator new noted on this thread and no constructor has claimed
// yet. The entry is erased on the first hit, since a stale one would make a later object built at
// the same address pass for a heap object.
bool takePendingHeapAddress(void* address) {
    auto it = std::find(pendingHeapExceptions.begin(), pendingHeapExceptions.end(), address);
    if (it == pendingHeapExceptions.end()) {
        return false;
    }
    pendingHeapExceptions.erase(it);
    return true;
}

struct FileCauseText {
    int cause;
    const wchar_t* text;
};

// A named file puts its name in front: "<name>: <text>".
const FileCauseText kFileCauseTexts[] = {
    {CFileException::none, L"No error occurred."},
    {CFileException::genericException, L"An unexpected error occurred while accessing the file."},
    {CFileException::fileNotFound, L"The file was not found."},
    {CFileException::badPath, L"The path is invalid."},
    {CFileException::tooManyOpenFiles, L"Too many files are open."},
    {CFileException::accessDenied, L"Access to the file was denied."},
    {CFileException::invalidFile, L"The file handle is invalid."},
    {CFileException::removeCurrentDir, L"The current directory cannot be removed."},
    {CFileException::directoryFull, L"The directory is full."},
    {CFileException::badSeek, L"Seeking in the file failed."},
    {CFileException::hardIO, L"A hardware input/output error occurred."},
    {CFileException::sharingViolation, L"The file is in use by another process."},
    {CFileException::lockViolation, L"A part of the file is locked by another process."},
    {CFileException::diskFull, L"The disk is full."},
    {CFileException::endOfFile, L"The end of the file was reached unexpectedly."},
};

struct StatusText {
    SCODE sc;
    const wchar_t* text;
};

const StatusText kStatusTexts[] = {
    {E_NOTIMPL, L"Not implemented."},
    {E_POINTER, L"Invalid pointer."},
    {E_FAIL, L"Unspecified error."},
    {E_UNEXPECTED, L"Catastrophic failure."},
    {E_ACCESSDENIED, L"Access is denied."},
    {E_OUTOFMEMORY, L"Not enough memory is available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {DISP_E_BADVARTYPE, L"Bad variable type."},
    {DISP_E_TYPEMISMATCH, L"Type mismatch."},
    {DISP_E_OVERFLOW, L"Out of present range."},
    {DISP_E_BADINDEX, L"Invalid index."},
    {DISP_E_ARRAYISLOCKED, L"Memory is locked."},
    {REGDB_E_CLASSNOTREG, L"Class not registered."},
};

} // namespace

// The constructor compares this with the address noted here, so CException has to sit at the very
// start of the allocated object. A derived class that put another base with data in front of it
// would no longer be recognised as a heap object.
void* CException::operator new(std::size_t size) {
    void* memory = ::operator new(size);
    pendingHeapExceptions.push_back(memory);
    return memory;
}

// After a normal construction the address is already out of the list and the lookup finds nothing.
void CException::operator delete(void* memory) noexcept {
    // A constructor that threw leaves its address behind.
    takePendingHeapAddress(memory);
    ::operator delete(memory);
}

CException::CException(BOOL autoDelete)
    : m_bAutoDelete(autoDelete), m_onHeap(takePendingHeapAddress(this)) {}

// The heap mark is worked out afresh and not copied, because it belongs to the place where the
// object lives: a stack copy of a heap exception must not be freed by Delete.
CException::CException(const CException& other)
    : CObject(other), m_bAutoDelete(other.m_bAutoDelete), m_onHeap(takePendingHeapAddress(this)) {}

// Kinds without a text of their own, such as CUserException, end up here. The buffer is still set
// to an empty string, so a caller that ignores the false result reads no leftover characters.
bool CException::GetErrorMessage(wchar_t* text, unsigned maxChars, unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    copyMessage(CString(), text, maxChars);
    return false;
}

int CException::ReportError(UINT type, UINT) const {
    constexpr unsigned kMessageSize = 1024;
    wchar_t message[kMessageSize] = L"";
    // An empty message counts as none, so the box does not come up blank.
    if (!GetErrorMessage(message, kMessageSize) || message[0] == L'\0') {
        return AfxMessageBox(L"No error message is available.", type);
    }
    return AfxMessageBox(message, type);
}

// Both conditions must hold: a stack object, or one built with autoDelete FALSE, is left alone.
// After a call that does free the object, the caller's pointer is dangling.
void CException::Delete() {
    if (m_bAutoDelete && m_onHeap) {
        delete this;
    }
}

bool CException::copyMessage(const CString& message, wchar_t* text, unsigned maxChars) {
    // This test has to come before the subtraction below, where a maxChars of 0 would wrap round
    // to the largest unsigned value.
    if (!text || maxChars == 0) {
        return false;
    }
    // One place is kept for the terminator: with maxChars 5, "Out of memory." gives n = 4 and the
    // buffer holds "Out " plus the zero. A cut message still answers true.
    unsigned n = std::min<unsigned>(static_cast<unsigned>(message.GetLength()), maxChars - 1);
    std::wmemcpy(text, message.GetString(), n);
    text[n] = L'\0';
    return true;
}

bool CMemoryException::GetErrorMessage(wchar_t* text, unsigned maxChars,
                                       unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    return copyMessage(L"Out of memory.", text, maxChars);
}

bool CNotSupportedException::GetErrorMessage(wchar_t* text, unsigned maxChars,
                                             unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    return copyMessage(L"An unsupported operation was attempted.", text, maxChars);
}

bool CInvalidArgException::GetErrorMessage(wchar_t* text, unsigned maxChars,
                                           unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    return copyMessage(L"An invalid argument was encountered.", text, maxChars);
}

CFileException::CFileException(int cause, LONG osError, const wchar_t* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

bool CFileException::GetErrorMessage(wchar_t* text, unsigned maxChars,
                                     unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    // The enumerator serves as an index here, so the genericException row must stay second in the
    // table. The other rows are found by their cause and may stand in any order. A cause that is
    // not listed keeps this text.
    const wchar_t* causeText = kFileCauseTexts[genericException].text;
    for (const FileCauseText& entry : kFileCauseTexts) {
        if (entry.cause == m_cause) {
            causeText = entry.text;
        }
    }
    CString message =
        m_strFileName.IsEmpty() ? CString(causeText) : m_strFileName + L": " + causeText;
    return copyMessage(message, text, maxChars);
}

// A code missing from kStatusTexts is shown as eight hex digits, so the default code 0 reads
// "Automation error 0x00000000."
bool COleException::GetErrorMessage(wchar_t* text, unsigned maxChars, unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    for (const StatusText& entry : kStatusTexts) {
        if (entry.sc == m_sc) {
            return copyMessage(entry.text, text, maxChars);
        }
    }
    CString message;
    message.Format(L"Automation error 0x%08X.", static_cast<unsigned>(m_sc));
    return copyMessage(message, text, maxChars);
}

// File and user exceptions have no code of their own and give E_UNEXPECTED, as does a null
// pointer, on which each dynamic_cast yields null.
SCODE COleException::Process(const CException* exception) {
    if (auto ole = dynamic_cast<const COleException*>(exception)) {
        return ole->m_sc;
    }
    if (dynamic_cast<const CMemoryException*>(exception)) {
        return E_OUTOFMEMORY;
    }
    if (dynamic_cast<const CNotSupportedException*>(exception)) {
        return E_NOTIMPL;
    }
    if (dynamic_cast<const CInvalidArgException*>(exception)) {
        return E_INVALIDARG;
    }
    return E_UNEXPECTED;
}

// Like the other throwers below, this goes through CException::operator new, so the handler that
// catches the pointer can release it with Delete.
void AfxThrowMemoryException() {
    throw new CMemoryException;
}
void AfxThrowNotSupportedException() {
    throw new CNotSupportedException;
}
void AfxThrowInvalidArgException() {
    throw new CInvalidArgException;
}
void AfxThrowUserException() {
    throw new CUserException;
}

void AfxThrowFileException(int cause, LONG osError, const wchar_t* fileName) {
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowOleException(SCODE sc) {
    throw new COleException(sc);
}

void AfxCheckError(SCODE sc) {
    // Out of memory is itself a failed code, so it is tested before FAILED; otherwise it would
    // leave as a COleException. Other failures, E_INVALIDARG included, become a COleException, and
    // success codes simply return.
    if (sc == E_OUTOFMEMORY) {
        AfxThrowMemoryException();
    }
    if (FAILED(sc)) {
        AfxThrowOleException(sc);
    }
}

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};
