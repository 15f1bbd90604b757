// Stands in for MFC's exception classes. They are thrown as pointers to heap objects
// (throw new CMemoryException, caught as CException*) and released with Delete(). Delete()
// only frees objects that really came from new, so a caller that Deletes an exception
// living on the stack does not corrupt memory.
#pragma once

#include "mfc/afxobject.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <cstddef>

class CException : public CObject {
public:
    explicit CException(BOOL autoDelete = TRUE);
    CException(const CException& other);
    CException& operator=(const CException&) = default;
    ~CException() override = default;

    // Copies the message, cut to fit and zero-terminated, into text; false when there is none.
    virtual bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                                 unsigned* helpContext = nullptr) const;
    // Shows the message in a message box through the UI service; answers the box's result.
    virtual int ReportError(UINT type = 0x10 /* MB_ICONERROR */, UINT defaultMessageId = 0) const;
    void Delete();

    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    BOOL m_bAutoDelete;

protected:
    // Helper for the kinds: copies message into the caller's buffer.
    static bool copyMessage(const CString& message, wchar_t* text, unsigned maxChars);

private:
    bool m_onHeap;
};

class CSimpleException : public CException {
public:
    explicit CSimpleException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

class CMemoryException : public CSimpleException {
public:
    explicit CMemoryException(BOOL autoDelete = TRUE) : CSimpleException(autoDelete) {}
    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;
};

class CNotSupportedException : public CSimpleException {
public:
    explicit CNotSupportedException(BOOL autoDelete = TRUE) : CSimpleException(autoDelete) {}
    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;
};

class CInvalidArgException : public CSimpleException {
public:
    explicit CInvalidArgException(BOOL autoDelete = TRUE) : CSimpleException(autoDelete) {}
    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;
};

// Thrown to stop an operation the user has already been told about; it carries no message.
class CUserException : public CSimpleException {
public:
    explicit CUserException(BOOL autoDelete = TRUE) : CSimpleException(autoDelete) {}
};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, const wchar_t* fileName = nullptr);
    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// An automation error: m_sc is the failing status code.
class COleException : public CException {
public:
    explicit COleException(SCODE sc = 0) : m_sc(sc) {}
    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;
    // The status code an exception stands for, for callers that answer with codes.
    static SCODE Process(const CException* exception);

    SCODE m_sc;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1,
                                        const wchar_t* fileName = nullptr);
[[noreturn]] void AfxThrowOleException(SCODE sc);
// Throws the exception that fits a failed status code: out of memory or an automation error.
void AfxCheckError(SCODE sc);
