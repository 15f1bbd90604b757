/*
 * Builds SQL text for temporary triggers from the column descriptions that daoengine gives, and
 * runs it on the caller's connection. For a table that is not a system table, installTable sorts
 * the columns into condition lists, raiseWhen turns each list into one raising statement, and run
 * executes the finished CREATE TRIGGER. A check trigger acts before the write and a yes/no trigger
 * after it, with separate ones for INSERT and UPDATE. install starts with remove, which finds old
 * triggers by name prefix, so it can be repeated on a connection that already has them.
 */
#include "dao/fieldchecks.h"

#include "dao/daoengine.h"
#include "dao/daoerrors.h"
#include "dao/jetsql.h"
#include "dao/jettypes.h"
#include "dao/sqlitedb.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace fieldchecks {
namespace {

// The LIKE patterns in remove spell out both prefixes. Change them together, or old triggers stay
// behind and the next CREATE TRIGGER fails on a name already taken.
constexpr const char* kCheckPrefix = "qv_check_";
constexpr const char* kYesNoPrefix = "qv_yesno_";

struct Range {
    short type;
    long long low;
    long long high;
};
constexpr Range kRanges[] = {
    {jettypes::kByte, 0, 255},
    {jettypes::kInteger, -32768, 32767},
    {jettypes::kLong, -2147483648LL, 2147483647LL},
};

bool isNumeric(short type) {
    switch (type) {
    case jettypes::kBoolean:
    case jettypes::kByte:
    case jettypes::kInteger:
    case jettypes::kLong:
    case jettypes::kCurrency:
    case jettypes::kSingle:
    case jettypes::kDouble:
        return true;
    default:
        return false;
    }
}

std::string joined(const std::vector<std::string>& terms, const char* separator) {
    std::string out;
    for (const std::string& t : terms) {
        out += (out.empty() ? "" : separator) + t;
    }
    return out;
}

// Outside the fault seam: the checks belong to the connection, not to what a caller does.
void run(daosql::Connection& c, const std::string& sql) {
    int rc = sqlite3_exec(c.handle(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        c.raise(sqlite3_extended_errcode(c.handle()), daofaults::Point::Write);
    }
}

std::string raiseWhen(long code, const std::vector<std::string>& conditions) {
    // No conditions means no statement, so a table with nothing to check ends with an empty checks
    // text and gets no check trigger.
    if (conditions.empty()) {
        return "";
    }
    return "SELECT RAISE(ABORT, 'qvjet:" + std::to_string(code) + "') WHERE " +
           joined(conditions, " OR ") + "; ";
}

void installTable(daosql::Connection& c, const std::wstring& table) {
    std::vector<std::string> tooLong, notNumber, outOfRange, yesNo;
    for (const jettypes::Column& col : daoengine::columns(c, table)) {
        if (col.counter()) {
            continue;
        }
        const std::string field = "NEW." + daosql::quoteName(col.name);
        // A null passes, since length(NULL) > 50 is null and not true. A size of 0 or less sets no
        // limit.
        if (col.type == jettypes::kText && col.size > 0) {
            tooLong.push_back("length(" + field + ") > " + std::to_string(col.size));
        }
        if (isNumeric(col.type)) {
            notNumber.push_back("typeof(" + field + ") = 'text'");
        }
        for (const Range& r : kRanges) {
            if (r.type == col.type) {
                outOfRange.push_back("(typeof(" + field + ") IN ('integer', 'real') AND " + field +
                                     " NOT BETWEEN " + std::to_string(r.low) + " AND " +
                                     std::to_string(r.high) + ")");
            }
        }
        if (col.type == jettypes::kBoolean) {
            yesNo.push_back(daosql::quoteName(col.name));
        }
    }
    // The schema is named so that a temporary table of the same name cannot take the trigger.
    const std::string target = "main." + daosql::quoteName(table);
    std::string checks = raiseWhen(daoerr::kFieldTooSmall, tooLong) +
                         raiseWhen(daoerr::kConversionError, notNumber) +
                         raiseWhen(daoerr::kNumericOverflow, outOfRange);
    for (const char* event : {"INSERT", "UPDATE"}) {
        const std::string suffix = std::string("_") + event;
        if (!checks.empty()) {
            run(c, "CREATE TEMP TRIGGER " +
                       daosql::quoteName(jetsql::fromUtf8(kCheckPrefix) + table +
                                         jetsql::fromUtf8(suffix)) +
                       " BEFORE " + event + " ON " + target + " BEGIN " + checks + "END");
        }
        if (!yesNo.empty()) {
            std::vector<std::string> when, set;
            for (const std::string& f : yesNo) {
                // A null gives null here and does not fire the trigger. Writing 1 does, and the
                // UPDATE below stores -1. The corrected row fails this test, so that UPDATE cannot
                // set the trigger off again.
                when.push_back("NEW." + f + " NOT IN (0, -1)");
                set.push_back(f + " = CASE WHEN " + f + " IS NULL OR " + f + " IN (0, -1) THEN " +
                              f + " ELSE -1 END");
            }
            // The inner UPDATE names the table without its schema because SQLite allows no schema
            // prefix there inside a trigger.
            run(c, "CREATE TEMP TRIGGER " +
                       daosql::quoteName(jetsql::fromUtf8(kYesNoPrefix) + table +
                                         jetsql::fromUtf8(suffix)) +
                       " AFTER " + event + " ON " + target + " WHEN " + joined(when, " OR ") +
                       " BEGIN UPDATE " + daosql::quoteName(table) + " SET " + joined(set, ", ") +
                       " WHERE rowid = NEW.rowid; END");
        }
    }
}

} // namespace

void remove(daosql::Connection& c) {
    std::vector<std::wstring> names;
    {
        // The underscore is itself a wildcard in LIKE, hence the escapes.
        daosql::Statement s(c, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND "
                               "(name LIKE 'qv\\_check\\_%' ESCAPE '\\' OR "
                               "name LIKE 'qv\\_yesno\\_%' ESCAPE '\\')");
        while (s.step()) {
            names.push_back(s.column(0).text);
        }
    }
    // The names are gathered first so that no select is still reading the trigger list while the
    // drops change it.
    for (const std::wstring& name : names) {
        run(c, "DROP TRIGGER IF EXISTS temp." + daosql::quoteName(name));
    }
}

void install(daosql::Connection& c) {
    remove(c);
    for (const std::wstring& table : daoengine::tableNames(c)) {
        if (!daoengine::isSystemTable(table)) {
            installTable(c, table);
        }
    }
}

} // namespace fieldchecks
