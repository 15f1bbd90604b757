/*
 * Builds the engine's errors and throws them as CDaoException pointers, so whoever catches one
 * owns the object and must dispose of it. The fail functions turn a Jet code, a SQLite error or a
 * syntax error into a code with its text, and every path gives the exception its own
 * CDaoErrorInfo, which the destructor frees. The index and relation descriptions copy their field
 * lists deeply, and two small string helpers serve the rest of the engine.
 */
#include "dao/daoengine.h"

#include <cwctype>

CDaoException::CDaoException()
    : m_pErrorInfo(new CDaoErrorInfo), m_scode(S_OK), m_nAfxDaoError(NO_AFX_DAO_ERROR) {}

CDaoException::CDaoException(long errorCode, const CString& description) : CDaoException() {
    m_pErrorInfo->m_lErrorCode = errorCode;
    m_pErrorInfo->m_strDescription = description;
    m_pErrorInfo->m_strSource = L"DAO.Database";
    m_scode = E_FAIL;
}

CDaoException::~CDaoException() {
    delete m_pErrorInfo;
}

bool CDaoException::GetErrorMessage(wchar_t* text, unsigned maxChars, unsigned* helpContext) const {
    if (helpContext) {
        *helpContext = 0;
    }
    if (!m_pErrorInfo) {
        return false;
    }
    return copyMessage(m_pErrorInfo->m_strDescription, text, maxChars);
}

// An exception carries one error, filled in at construction, so index 0 has nothing left to fetch
// and every other index is refused.
void CDaoException::GetErrorInfo(int index) {
    if (index != 0) {
        daoengine::fail(daoerr::kItemNotFound);
    }
}

void AfxThrowDaoException(int nAfxDaoError, SCODE scode) {
    auto* e = new CDaoException(daoerr::kReservedError,
                                daoerr::text(daoerr::kReservedError, {L"DAO"}).c_str());
    // The constructor has set NO_AFX_DAO_ERROR and E_FAIL; the caller's values replace them before
    // the throw.
    e->m_nAfxDaoError = nAfxDaoError;
    e->m_scode = scode;
    throw e;
}

void qvThrowDaoError(long jetCode, const CString& description) {
    throw new CDaoException(jetCode, description);
}

CDaoIndexInfo::CDaoIndexInfo(const CDaoIndexInfo& other) {
    *this = other;
}

CDaoIndexInfo& CDaoIndexInfo::operator=(const CDaoIndexInfo& other) {
    if (this == &other) {
        return *this;
    }
    m_strName = other.m_strName;
    m_bPrimary = other.m_bPrimary;
    m_bUnique = other.m_bUnique;
    m_bClustered = other.m_bClustered;
    m_bIgnoreNulls = other.m_bIgnoreNulls;
    m_bRequired = other.m_bRequired;
    m_bForeign = other.m_bForeign;
    m_lDistinctCount = other.m_lDistinctCount;
    // The list is read through the public pointer and count, not through m_ownedFields, so fields
    // that a caller hung on m_pFieldInfos itself are copied too.
    std::vector<CDaoIndexFieldInfo> fields;
    for (short i = 0; other.m_pFieldInfos && i < other.m_nFields; ++i) {
        fields.push_back(other.m_pFieldInfos[i]);
    }
    setFields(std::move(fields));
    return *this;
}

// Keeps m_pFieldInfos and m_nFields in step with the owned vector. The pointer aims into that
// vector's storage, which is why a copy must come through here: a memberwise copy would point into
// the other object's fields.
void CDaoIndexInfo::setFields(std::vector<CDaoIndexFieldInfo> fields) {
    m_ownedFields = std::move(fields);
    m_nFields = static_cast<short>(m_ownedFields.size());
    m_pFieldInfos = m_ownedFields.empty() ? nullptr : m_ownedFields.data();
}

CDaoRelationInfo::CDaoRelationInfo(const CDaoRelationInfo& other) {
    *this = other;
}

CDaoRelationInfo& CDaoRelationInfo::operator=(const CDaoRelationInfo& other) {
    if (this == &other) {
        return *this;
    }
    m_strName = other.m_strName;
    m_strTable = other.m_strTable;
    m_strForeignTable = other.m_strForeignTable;
    m_lAttributes = other.m_lAttributes;
    std::vector<CDaoRelationFieldInfo> fields;
    for (short i = 0; other.m_pFieldInfos && i < other.m_nFields; ++i) {
        fields.push_back(other.m_pFieldInfos[i]);
    }
    setFields(std::move(fields));
    return *this;
}

void CDaoRelationInfo::setFields(std::vector<CDaoRelationFieldInfo> fields) {
    m_ownedFields = std::move(fields);
    m_nFields = static_cast<short>(m_ownedFields.size());
    m_pFieldInfos = m_ownedFields.empty() ? nullptr : m_ownedFields.data();
}

namespace daoengine {

void fail(long code, std::initializer_list<std::wstring_view> args) {
    throw new CDaoException(code, CString(daoerr::text(code, args)));
}

void failSqlite(const daosql::Error& error, daoerr::Op op, std::wstring_view name) {
    // The point at which SQLite failed outranks what the caller said it was doing: a write whose
    // commit is refused is mapped under Op::Commit, not Op::Write.
    if (error.point == daofaults::Point::Commit) {
        op = daoerr::Op::Commit;
    } else if (error.point == daofaults::Point::Open) {
        op = daoerr::Op::Open;
    }
    daoerr::Mapped mapped = daoerr::fromSqlite(error.code, error.message, op, name);
    throw new CDaoException(mapped.code, CString(mapped.description));
}

void failSyntax(const jetsql::SyntaxError& error) {
    throw new CDaoException(error.code(), CString(error.text()));
}

std::wstring wide(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace daoengine
