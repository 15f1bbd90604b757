/*
 * Keeps a query's name, Jet SQL text and parameter values, saves the text in the database, and
 * runs it when it is an action query. The kind and the parameters are not stored: they are found
 * by translating the text anew at each call, while the values set so far are kept by name beside
 * it. An open query is attached to its database and detached by Close. A query made by Create
 * lives in memory until Append stores it; one found by Open counts as saved from the start.
 */
#include "dao/daoengine.h"

#include <map>

using daoengine::fail;
using daoengine::guarded;
using daoengine::wide;
using daoerr::Op;

namespace daoengine {

// Gives each parameter of the translated text the value stored under its name, ignoring case;
// placeholders count from 1, so parameter 0 binds at 1. Values that match no parameter are
// ignored. Missing ones are counted to the end and reported together: three parameters with one
// value set fail with "2" in the text.
void bindParameters(daosql::Statement& statement, const jetsql::Translation& t,
                    const std::vector<std::pair<std::wstring, COleVariant>>& values) {
    long missing = 0;
    for (size_t i = 0; i < t.parameters.size(); ++i) {
        const COleVariant* value = nullptr;
        for (const auto& [name, v] : values) {
            if (equalsNoCase(name, t.parameters[i])) {
                value = &v;
            }
        }
        if (!value) {
            ++missing;
            continue;
        }
        statement.bind(static_cast<int>(i + 1), keyValue(*value));
    }
    if (missing) {
        fail(daoerr::kTooFewParameters, {std::to_wstring(missing)});
    }
}

} // namespace daoengine

namespace {

daoengine::QueryDefState& openQuery(const std::unique_ptr<daoengine::QueryDefState>& s) {
    if (!s->open) {
        fail(daoerr::kObjectClosed);
    }
    return *s;
}

} // namespace

CDaoQueryDef::CDaoQueryDef(CDaoDatabase* database)
    : m_pDatabase(database), m_state(std::make_unique<daoengine::QueryDefState>()) {}

CDaoQueryDef::~CDaoQueryDef() {
    Close();
}

void CDaoQueryDef::Create(const wchar_t* name, const wchar_t* sql) {
    daoengine::openState(m_pDatabase);
    Close();
    *m_state = daoengine::QueryDefState();
    m_state->open = true;
    m_state->name = wide(name);
    m_state->sql = wide(sql);
    m_pDatabase->attach(this);
}

void CDaoQueryDef::Append() {
    auto& q = openQuery(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (q.name.empty() || q.saved) {
        fail(daoerr::kInvalidOperation);
    }
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, q.name, [&] {
        jetsql::translate(q.sql); // Jet refuses to save a text it cannot read
        daoengine::storeSavedQuery(db.connection, {q.name, q.sql}, true);
    });
    q.saved = true;
}

void CDaoQueryDef::Open(const wchar_t* name) {
    auto& db = daoengine::openState(m_pDatabase);
    // Closed before the lookup, so a name that is not found leaves this object closed rather than
    // on its former query.
    Close();
    auto found = guarded(Op::Read, db.path,
                         [&] { return daoengine::findSavedQuery(db.connection, wide(name)); });
    if (!found) {
        fail(daoerr::kItemNotFound);
    }
    *m_state = daoengine::QueryDefState();
    m_state->open = true;
    m_state->saved = true;
    m_state->name = found->name;
    m_state->sql = found->sql;
    m_pDatabase->attach(this);
}

void CDaoQueryDef::Close() {
    // Does nothing on a query that is already closed, which lets the destructor, Create and Open
    // call it freely.
    if (m_state && m_state->open) {
        m_state->open = false;
        if (m_pDatabase) {
            m_pDatabase->detach(this);
        }
    }
}

BOOL CDaoQueryDef::IsOpen() const {
    return m_state->open ? TRUE : FALSE;
}
CString CDaoQueryDef::GetName() const {
    return openQuery(m_state).name.c_str();
}
CString CDaoQueryDef::GetSQL() const {
    return openQuery(m_state).sql.c_str();
}

// A saved query is translated and stored first, and the text in memory changes only once that has
// worked. An unsaved one takes the text unread; Append is where it gets translated. Parameter
// values stay, since they are matched by name when the query runs.
void CDaoQueryDef::SetSQL(const wchar_t* sql) {
    auto& q = openQuery(m_state);
    if (q.saved) {
        auto& db = daoengine::openState(m_pDatabase);
        if (db.readOnly) {
            fail(daoerr::kReadOnly);
        }
        guarded(Op::Schema, q.name, [&] {
            jetsql::translate(wide(sql));
            daoengine::storeSavedQuery(db.connection, {q.name, wide(sql)}, false);
        });
    }
    q.sql = wide(sql);
}

short CDaoQueryDef::GetType() {
    auto& q = openQuery(m_state);
    // Indexed by the numeric value of the translation's kind, so the order here must follow
    // jetsql::StatementKind.
    static const short kTypes[] = {dbQSelect, dbQUpdate, dbQAppend, dbQDelete};
    return guarded(Op::Read, q.name,
                   [&] { return kTypes[static_cast<int>(jetsql::translate(q.sql).kind)]; });
}

BOOL CDaoQueryDef::ReturnsRecords() {
    return GetType() == dbQSelect ? TRUE : FALSE;
}

BOOL CDaoQueryDef::CanUpdate() const {
    return m_state->open && m_pDatabase->IsOpen() && !m_pDatabase->state().readOnly ? TRUE : FALSE;
}

void CDaoQueryDef::Execute(int) {
    auto& q = openQuery(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    guarded(Op::Execute, q.name, [&] {
        jetsql::Translation t = daoengine::translateSql(db.connection, q.sql);
        // A SELECT is refused before the read-only check, so it gets its own error even in a
        // read-only database.
        if (t.kind == jetsql::StatementKind::Select) {
            fail(daoerr::kCannotExecuteSelect);
        }
        if (db.readOnly) {
            fail(daoerr::kReadOnly);
        }
        db.connection.writeTransaction([&] {
            daosql::Statement st(db.connection, t.sql);
            daoengine::bindParameters(st, t, q.parameterValues);
            st.step();
            // Read straight after the step, before another statement on this connection can change
            // the count.
            q.recordsAffected = static_cast<long>(db.connection.changes());
            db.recordsAffected = q.recordsAffected;
        });
    });
}

long CDaoQueryDef::GetRecordsAffected() const {
    return openQuery(m_state).recordsAffected;
}

short CDaoQueryDef::GetParameterCount() {
    auto& q = openQuery(m_state);
    return guarded(Op::Read, q.name,
                   [&] { return static_cast<short>(jetsql::translate(q.sql).parameters.size()); });
}

void CDaoQueryDef::GetParameterInfo(int index, CDaoParameterInfo& info, DWORD) {
    auto& q = openQuery(m_state);
    auto names = guarded(Op::Read, q.name, [&] { return jetsql::translate(q.sql).parameters; });
    if (index < 0 || index >= static_cast<int>(names.size())) {
        fail(daoerr::kItemNotFound);
    }
    info.m_strName = names[index].c_str();
    info.m_nType = dbText;
    info.m_varValue = GetParamValue(index);
}

COleVariant CDaoQueryDef::GetParamValue(const wchar_t* name) {
    auto& q = openQuery(m_state);
    auto names = guarded(Op::Read, q.name, [&] { return jetsql::translate(q.sql).parameters; });
    for (size_t i = 0; i < names.size(); ++i) {
        if (daoengine::equalsNoCase(names[i], wide(name))) {
            return GetParamValue(static_cast<int>(i));
        }
    }
    fail(daoerr::kItemNotFound);
}

COleVariant CDaoQueryDef::GetParamValue(int index) {
    auto& q = openQuery(m_state);
    auto names = guarded(Op::Read, q.name, [&] { return jetsql::translate(q.sql).parameters; });
    if (index < 0 || index >= static_cast<int>(names.size())) {
        fail(daoerr::kItemNotFound);
    }
    for (const auto& [n, v] : q.parameterValues) {
        if (daoengine::equalsNoCase(n, names[index])) {
            return v;
        }
    }
    // A parameter that exists but has no value yet reads as Null; only an index outside the list
    // is an error.
    COleVariant empty;
    empty.vt = VT_NULL;
    return empty;
}

void CDaoQueryDef::SetParamValue(const wchar_t* name, const COleVariant& value) {
    auto& q = openQuery(m_state);
    auto names = guarded(Op::Read, q.name, [&] { return jetsql::translate(q.sql).parameters; });
    for (const std::wstring& n : names) {
        if (!daoengine::equalsNoCase(n, wide(name))) {
            continue;
        }
        for (auto& [known, v] : q.parameterValues) {
            if (daoengine::equalsNoCase(known, n)) {
                v = value;
                return;
            }
        }
        // Stored under the spelling in the query's text. The loop above replaces an earlier value,
        // so each name occurs once, whatever its case.
        q.parameterValues.emplace_back(n, value);
        return;
    }
    fail(daoerr::kItemNotFound);
}

void CDaoQueryDef::SetParamValue(int index, const COleVariant& value) {
    auto& q = openQuery(m_state);
    auto names = guarded(Op::Read, q.name, [&] { return jetsql::translate(q.sql).parameters; });
    if (index < 0 || index >= static_cast<int>(names.size())) {
        fail(daoerr::kItemNotFound);
    }
    SetParamValue(names[index].c_str(), value);
}
