// The module's LISP functions: the table that names them, their definition in every
// drawing, and the guarded call through which each handler runs its body.
#pragma once

class hvacAppData;

// A body reads its arguments, sets its LISP result and answers a status.
typedef int (*LispBody)();
// A handler is what the host calls for a function code; it answers RSRSLT or RSERR.
typedef int (*LispHandler)();

// Statuses of a body.
enum LispStatus {
    kLispOk = 0,
    kLispTooFewArgs = 1,
    kLispWrongType = 2,
    kLispBadData = 3,
    kLispShowTextScreen = 4,
};

struct LispFunctionEntry {
    const wchar_t* name;
    LispHandler handler;
};

constexpr int kHvacLispFunctionCount = 54;
// The functions in code order, closed by an entry of two nulls.
extern const LispFunctionEntry hvacLispTable[kHvacLispFunctionCount + 1];

void registerLispFunctions();
void defineLispFunctions(const LispFunctionEntry* table, int count, int firstCode);
void undefineLispFunctions(const LispFunctionEntry* table, int count, int firstCode);

int guardedLispCall(LispBody body, hvacAppData* app);
int guardedLispCallPlain(LispBody body);
int lispResultFromStatus(int status);
