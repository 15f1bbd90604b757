/*
 * Turns SQLite failures into Jet error codes with Jet's wording. fromSqlite picks a code from
 * constant tables: by the operation under way for a busy file, by extended code for constraints,
 * and by the start of the message for plain errors. text then fills the object's name into the
 * pattern for that code, and namesLockHolder tells whether the pattern wants a machine and user
 * instead. Nothing is kept between calls, so a new error needs a row in kTexts and in the table
 * that selects it.
 */
#include "dao/daoerrors.h"

#include "dao/jetsql.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sqlite3.h>
#include <vector>

namespace daoerr {
namespace {

// Rows are searched from the top and the first with the code wins, so a second row for the same
// code would have no effect.
struct Entry {
    long code;
    const wchar_t* text;
};

// Every code this engine reports. '|' is the object concerned; '|1' and '|2' the machine
// and user where Jet names the lock holder.
constexpr Entry kTexts[] = {
    {kReservedError, L"Reserved error (|); there is no message for this error."},
    {kInvalidArgument, L"Invalid argument."},
    {kTableExists, L"Table '|' already exists."},
    {kObjectExists, L"Object '|' already exists."},
    {kNotAnIndex, L"'|' isn't an index in this table."},
    {kNoCurrentIndex, L"Operation invalid without a current index."},
    {kUpdateWithoutEdit, L"Update or CancelUpdate without AddNew or Edit."},
    {kNoCurrentRecord, L"No current record."},
    {kDuplicateKey,
     L"The changes you requested to the table were not successful because they would create "
     L"duplicate values in the index, primary key, or relationship."},
    {kFileNotFound, L"Could not find file '|'."},
    {kDiskFull, L"Not enough space on disk."},
    {kReadOnly, L"Cannot update. Database or object is read-only."},
    {kOutOfMemory, L"System resource exceeded."},
    {kDiskOrNetworkError, L"Disk or network error."},
    {kInvalidPath, L"'|' is not a valid path."},
    {kFileInUse, L"Could not use '|'; file already in use."},
    {kCannotOpen,
     L"The database engine cannot open the file '|'. It is already opened exclusively by "
     L"another user, or you need permission to view its data."},
    {kTooFewParameters, L"Too few parameters. Expected |."},
    {kCannotExecuteSelect, L"Cannot execute a select query."},
    {kSyntaxInExpression, L"Syntax error in query expression '|'."},
    {kNoSuchTable,
     L"The database engine cannot find the input table or query '|'. Make sure it exists and "
     L"that its name is spelled correctly."},
    {kUndefinedFunction, L"Undefined function '|' in expression."},
    {kDeleteSyntax, L"Specify the table containing the records you want to delete."},
    {kInvalidStatement,
     L"Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."},
    {kFromSyntax, L"Syntax error in FROM clause."},
    {kInsertSyntax, L"Syntax error in INSERT INTO statement."},
    {kTrailingCharacters, L"Characters found after end of SQL statement."},
    {kUpdateSyntax, L"Syntax error in UPDATE statement."},
    {kFieldTooSmall, L"The field is too small to accept the amount of data you attempted to add."},
    {kFieldNotUpdatable, L"Field '|' cannot be updated."},
    {kRecordDeleted, L"Record is deleted."},
    {kFieldDefinedTwice, L"Cannot define field more than once."},
    {kDatabaseExists, L"Database already exists."},
    {kInvalidOperation, L"Invalid operation."},
    {kNotSupported, L"Operation is not supported for this type of object."},
    {kInvalidFieldType, L"Invalid field data type."},
    {kItemNotFound, L"Item not found in this collection."},
    {kFieldInIndex, L"Cannot delete a field that is part of an index or is needed by the system."},
    {kPrimaryKeyExists, L"Primary key already exists."},
    {kIndexExists, L"Index already exists."},
    {kInRelationship, L"Cannot delete or change '|'. It is part of one or more relationships."},
    {kRequired,
     L"The field '|' cannot contain a Null value because the Required property for this field "
     L"is set to True. Enter a value in this field."},
    {kZeroLength, L"Field '|' cannot be a zero-length string."},
    {kUnrecognizedFormat, L"Unrecognized database format '|'."},
    {kConversionError, L"Data type conversion error."},
    {kNumericOverflow, L"Numeric field overflow."},
    {kTypeMismatch, L"Data type mismatch in criteria expression."},
    {kObjectClosed, L"Object invalid or no longer set."},
    {kLockedTableOpen,
     L"You tried to lock table '|' while opening it, but the table cannot be locked because it "
     L"is currently in use. Wait a moment, and then try the operation again."},
    {kLockedSave, L"Could not save; currently locked by another user."},
    {kLockedSaveRecord, L"Could not save record; currently locked by another user."},
    {kLockedSaveByUser, L"Could not save; currently locked by user '|2' on machine '|1'."},
    {kLockedRead, L"Could not read; currently locked by user '|2' on machine '|1'."},
    {kLockedBySession, L"Could not update; currently locked by another session on this machine."},
    {kLockedTableExclusive, L"Table '|' is exclusively locked by user '|2' on machine '|1'."},
    {kLockedCommit, L"Could not save; currently locked by another user."},
    {kLockedTableInUse,
     L"The database engine could not lock table '|' because it is already in use by another "
     L"person or process."},
    {kLockedTableByUser,
     L"Could not lock table '|'; currently in use by user '|2' on machine '|1'."},
    {kLockedUpdate, L"Could not update; currently locked."},
    {kLockedDdl, L"Encountered a lock held by another user while changing the design of '|'."},
    {kLockedUpdateByUser, L"Could not update; currently locked by user '|2' on machine '|1'."},
    {kLockedTableExclusiveByUser, L"Table '|' is exclusively locked by user '|2' on machine '|1'."},
    {kLockedTableLockByUser,
     L"Could not lock table '|'; currently in use by user '|2' on machine '|1'."},
    {kLockedReadRecord, L"Could not read the record; currently locked by another user."},
};

// The codes that isLockConflict accepts. kCannotOpen and kFileInUse are not listed, so a busy file
// during Op::Open or Op::Compact does not count as a lock conflict.
constexpr long kLockConflicts[] = {
    kLockedTableOpen,
    kLockedSave,
    kLockedSaveRecord,
    kLockedField,
    kLockedSaveByUser,
    kLockedRead,
    kLockedBySession,
    kLockedTableExclusive,
    kLockedCommit,
    kLockedTableInUse,
    kLockedTableByUser,
    kLockedUpdate,
    kLockedDdl,
    kLockedUpdateByUser,
    kLockedTableExclusiveByUser,
    kLockedTableLockByUser,
    kLockedReadRecord,
};

// SQLITE_BUSY (another connection holds the file's lock) by what was being done.
struct BusyEntry {
    Op op;
    long code;
};
// fromSqlite uses the row it finds without testing for the end, so each Op passed with SQLITE_BUSY
// needs a row here.
constexpr BusyEntry kBusyCodes[] = {
    {Op::Open, kCannotOpen},           {Op::Read, kLockedRead},
    {Op::Write, kLockedSaveByUser},    {Op::Edit, kLockedUpdateByUser},
    {Op::Delete, kLockedUpdateByUser}, {Op::Execute, kLockedUpdate},
    {Op::Schema, kLockedTableInUse},   {Op::Commit, kLockedCommit},
    {Op::Compact, kFileInUse},
};

// A failed constraint by the start of SQLite's message.
struct ConstraintEntry {
    int extendedCode;
    long code;
};
// Matched on the full extended code. Constraint kinds without a row, foreign keys among them, end
// as kDuplicateKey in fromSqlite, whose text also speaks of a relationship.
constexpr ConstraintEntry kConstraintCodes[] = {
    {SQLITE_CONSTRAINT_UNIQUE, kDuplicateKey},
    {SQLITE_CONSTRAINT_PRIMARYKEY, kDuplicateKey},
    {SQLITE_CONSTRAINT_NOTNULL, kRequired},
    {SQLITE_CONSTRAINT_CHECK, kConversionError},
};

// SQLITE_ERROR messages by their beginning; the rest of the message is the object.
struct MessageEntry {
    const char* prefix;
    long code;
};
// Rows are tried in order. "table " and "index " can begin other messages too, so fromSqlite also
// looks for " already exists" before it accepts those two.
constexpr MessageEntry kMessageCodes[] = {
    {"no such table: ", kNoSuchTable},
    {"no such column: ", kTooFewParameters},
    {"table ", kTableExists}, // "table X already exists"
    {"index ", kIndexExists}, // "index X already exists"
    {"no such function: ", kUndefinedFunction},
};

constexpr std::wstring_view kUnknownMachine = L"another machine";
constexpr std::wstring_view kUnknownUser = L"another user";

// The prefix is cut by length alone, so the caller must have matched it already; "no such table:
// Orders" gives "Orders".
std::wstring afterPrefix(std::string_view message, std::string_view prefix) {
    return jetsql::fromUtf8(message.substr(prefix.size()));
}

} // namespace

// Looks for "|2" in the code's pattern: true for kLockedRead, false for kLockedUpdate and for a
// code without a row.
bool namesLockHolder(long code) {
    auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                           [code](const Entry& e) { return e.code == code; });
    return it != std::end(kTexts) &&
           std::wstring_view(it->text).find(L"|2") != std::wstring_view::npos;
}

// Builds the message by walking the pattern and putting arguments in place of the marks. For
// kLockedRead with "another machine" and "another user" it gives "Could not read; currently locked
// by user 'another user' on machine 'another machine'." A code without a row and without arguments
// shows its own number.
std::wstring text(long code, std::initializer_list<std::wstring_view> args) {
    auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                           [code](const Entry& e) { return e.code == code; });
    std::wstring pattern = it != std::end(kTexts) ? it->text : L"Reserved error (|).";
    std::vector<std::wstring_view> values(args);
    std::wstring out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'|') {
            out += pattern[i];
            continue;
        }
        size_t index = 0;
        // The digit after '|' is skipped here so that it is not copied to the output: '|2' gives
        // index 1. A '|' before any other character keeps index 0, the same argument as '|1'.
        if (i + 1 < pattern.size() && pattern[i + 1] >= L'1' && pattern[i + 1] <= L'9') {
            index = static_cast<size_t>(pattern[i + 1] - L'1');
            ++i;
        }
        // A mark without an argument leaves nothing in the text, apart from the two fallbacks
        // below.
        if (index < values.size()) {
            out += values[index];
        } else if (index == 1) {
            out += L"another user";
        } else if (it == std::end(kTexts)) {
            out += std::to_wstring(code);
        }
    }
    return out;
}

bool isLockConflict(long code) {
    return std::find(std::begin(kLockConflicts), std::end(kLockConflicts), code) !=
           std::end(kLockConflicts);
}

// Goes from the specific to the general: a Jet code inside the message, then SQLite's primary
// code, then the start of the message, and last kReservedError. The name is what the caller was
// working on, such as a file path or a table.
Mapped fromSqlite(int extendedCode, std::string_view message, Op op, std::wstring_view name) {
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19,
    // SQLITE_CONSTRAINT. The full value is still needed for the constraint table.
    const int primary = extendedCode & 0xff;
    // the engine's own checks and functions raise a Jet code by name
    constexpr std::string_view kJetCode = "qvjet:";
    // Tested before the SQLite code, since such a message carries its own answer whatever code it
    // comes with: "qvjet:3163" gives 3163, and strtol stops at the first character that is not a
    // digit.
    if (message.substr(0, kJetCode.size()) == kJetCode) {
        long code = std::strtol(std::string(message.substr(kJetCode.size())).c_str(), nullptr, 10);
        return Mapped{code, text(code, {name})};
    }
    auto make = [](long code, std::initializer_list<std::wstring_view> args) {
        return Mapped{code, text(code, args)};
    };
    switch (primary) {
    case SQLITE_BUSY: {
        auto it = std::find_if(std::begin(kBusyCodes), std::end(kBusyCodes),
                               [op](const BusyEntry& e) { return e.op == op; });
        // Op::Read leads to kLockedRead, whose pattern has '|1' and '|2', so it gets machine and
        // user in that order. Op::Schema leads to kLockedTableInUse, whose bare '|' takes the
        // name.
        if (namesLockHolder(it->code)) {
            // SQLite does not say who holds the lock, so the holder is named as unknown
            return make(it->code, {kUnknownMachine, kUnknownUser});
        }
        return make(it->code, {name});
    }
    // This is a conflict inside one connection or a shared cache and not with another process, so
    // the operation plays no part.
    case SQLITE_LOCKED:
        return make(kLockedBySession, {name});
    case SQLITE_IOERR:
    case SQLITE_PROTOCOL:
        return make(kDiskOrNetworkError, {});
    case SQLITE_FULL:
        return make(kDiskFull, {});
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return make(kUnrecognizedFormat, {name});
    case SQLITE_READONLY:
        return make(kReadOnly, {});
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return make(kCannotOpen, {name});
    case SQLITE_NOMEM:
        return make(kOutOfMemory, {});
    case SQLITE_CONSTRAINT: {
        auto it = std::find_if(
            std::begin(kConstraintCodes), std::end(kConstraintCodes),
            [extendedCode](const ConstraintEntry& e) { return e.extendedCode == extendedCode; });
        if (it != std::end(kConstraintCodes)) {
            // "NOT NULL constraint failed: table.column" names the field
            std::wstring field;
            // "NOT NULL constraint failed: Orders.City" is cut after the last ": " to
            // "Orders.City" and after the dot to "City". The patterns for duplicate keys and
            // conversion errors have no mark, so the field does not show there.
            auto colon = message.rfind(": ");
            if (colon != std::string_view::npos) {
                field = jetsql::fromUtf8(message.substr(colon + 2));
                auto dot = field.find(L'.');
                if (dot != std::wstring::npos) {
                    field = field.substr(dot + 1);
                }
            }
            return make(it->code, {field});
        }
        return make(kDuplicateKey, {});
    }
    default:
        break;
    }
    for (const MessageEntry& e : kMessageCodes) {
        if (message.substr(0, std::string_view(e.prefix).size()) != e.prefix) {
            continue;
        }
        std::wstring object = afterPrefix(message, e.prefix);
        if (e.code == kTableExists || e.code == kIndexExists) {
            auto end = object.find(L" already exists");
            // "table Orders already exists" gives "Orders". "table Orders has no column named
            // City" lacks the ending, so the search goes on and finishes in kReservedError.
            if (end == std::wstring::npos) {
                continue;
            }
            object = object.substr(0, end);
        }
        // Jet takes an unknown name for a parameter without a value. SQLite stops at the first
        // unknown column, so the count given is 1.
        if (e.code == kTooFewParameters) {
            return make(e.code, {L"1"});
        }
        return make(e.code, {object});
    }
    // Nothing matched, so SQLite's own code and text are kept in the message, as in 1: near
    // "FORM": syntax error.
    std::wstring detail = std::to_wstring(extendedCode) + L": " + jetsql::fromUtf8(message);
    return make(kReservedError, {detail});
}

} // namespace daoerr
