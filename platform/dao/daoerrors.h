// Jet's error codes and texts, and the mapping from SQLite's result codes to them. The
// codes callers test for are named here; daoerrors.cpp holds the one table of texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace daoerr {

enum : long {
    kReservedError = 3000,
    kInvalidArgument = 3001,
    kTableExists = 3010,
    kObjectExists = 3012,
    kNotAnIndex = 3015,
    kNoCurrentIndex = 3019,
    kUpdateWithoutEdit = 3020,
    kNoCurrentRecord = 3021,
    kDuplicateKey = 3022,
    kFileNotFound = 3024,
    kDiskFull = 3026,
    kReadOnly = 3027,
    kOutOfMemory = 3035,
    kDiskOrNetworkError = 3043,
    kInvalidPath = 3044,
    kFileInUse = 3045,
    kCannotOpen = 3051,
    kTooFewParameters = 3061,
    kCannotExecuteSelect = 3065,
    kSyntaxInExpression = 3075,
    kNoSuchTable = 3078,
    kUndefinedFunction = 3085,
    kDeleteSyntax = 3128,
    kInvalidStatement = 3129,
    kFromSyntax = 3131,
    kInsertSyntax = 3134,
    kTrailingCharacters = 3142,
    kUpdateSyntax = 3144,
    kFieldTooSmall = 3163,
    kFieldNotUpdatable = 3164,
    kRecordDeleted = 3167,
    kFieldDefinedTwice = 3191,
    kDatabaseExists = 3204,
    kInvalidOperation = 3219,
    kNotSupported = 3251,
    kInvalidFieldType = 3259,
    kItemNotFound = 3265,
    kFieldInIndex = 3280,
    kPrimaryKeyExists = 3283,
    kIndexExists = 3284,
    kInRelationship = 3303,
    kRequired = 3314,
    kZeroLength = 3315,
    kUnrecognizedFormat = 3343,
    kNumericOverflow = 3349,
    kConversionError = 3421,
    kTypeMismatch = 3464,
    kObjectClosed = 3420,
    // lock conflicts, one per situation in which a lock held elsewhere stops the work
    kLockedTableOpen = 3009,
    kLockedSave = 3046,
    kLockedSaveRecord = 3158,
    kLockedField = 3164,
    kLockedSaveByUser = 3186,
    kLockedRead = 3187,
    kLockedBySession = 3188,
    kLockedTableExclusive = 3189,
    kLockedCommit = 3202,
    kLockedTableInUse = 3211,
    kLockedTableByUser = 3212,
    kLockedUpdate = 3218,
    kLockedDdl = 3225,
    kLockedUpdateByUser = 3260,
    kLockedTableExclusiveByUser = 3261,
    kLockedTableLockByUser = 3262,
    kLockedReadRecord = 3624,
};

// What the engine was doing when SQLite answered; chooses among the lock-conflict codes.
enum class Op { Open, Read, Write, Edit, Delete, Execute, Schema, Commit, Compact };

// The text of a code with its '|' (or '|1', '|2') places filled from args.
std::wstring text(long code, std::initializer_list<std::wstring_view> args = {});

// One of the codes on which a caller waits and tries again.
// Whether the code's text names the machine and user holding a lock.
bool namesLockHolder(long code);
bool isLockConflict(long code);

struct Mapped {
    long code;
    std::wstring description;
};

// A SQLite result (extended code and message) as Jet's error while doing op; name is the
// object concerned (file, table) where the text has a place for it.
Mapped fromSqlite(int extendedCode, std::string_view message, Op op, std::wstring_view name);

} // namespace daoerr
