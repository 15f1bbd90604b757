// Stands in for the host's LISP interpreter: a small interpreter of the host's LISP dialect.
// Output goes to the host's command line (acutPrintf). A runtime error prints one line
// "; error: <message>" and ends that evaluation.
#pragma once

#include <string>

struct LispOutcome {
    bool ok = true;
    std::wstring value; // the value of the last form, as prin1 prints it
    std::wstring error; // the message after "; error: " when ok is false
};

// Reads and evaluates every form of the text.
LispOutcome lispEvaluate(const std::wstring& text);
// Evaluates a file as (load path) does: relative to the current directory, ".lsp" added
// when the name as given does not exist.
LispOutcome lispLoadFile(const std::wstring& path);
// True when every form of the text is closed, so a prompt knows when to stop reading lines.
bool lispIsComplete(const std::wstring& text);

// Functions named "C:name" are commands too. Both take the name with or without "C:".
bool lispIsCommand(const wchar_t* name);
// Runs the command; false when it does not exist or ended in an error.
bool lispRunCommand(const wchar_t* name);

// A function of the host itself, present in every namespace. It is called like a module
// function: it reads acedGetArgs, sets its result with acedRet... and answers RSRSLT or RSERR.
void lispDefineHostFunction(const wchar_t* name, int (*handler)());

// Every document has its own LISP namespace: its globals, defuns and module functions.
// Before any is selected, and for a null key, a default namespace is used. Dropping the
// selected namespace selects the default one; dropping the null key empties the default.
void lispSelectNamespace(const void* documentKey);
void lispDropNamespace(const void* documentKey);
