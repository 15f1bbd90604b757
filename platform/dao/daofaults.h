// A seam for tests: makes the engine's next operations of a kind fail with a SQLite result
// code (a lock held elsewhere, a disk error), so Jet's error codes surface where the real
// conditions would raise them. Process-wide; inert unless a test arms it.
#pragma once

namespace daofaults {

// Where a fault strikes: opening a file, a statement that reads, one that writes (a write
// transaction begins with one), or the commit that ends a write transaction.
enum class Point { Open, Read, Write, Commit, Any };

// The next `count` operations at `point`, after `skip` such operations succeed, fail with
// `sqliteCode` (SQLITE_BUSY, SQLITE_LOCKED, SQLITE_IOERR, SQLITE_FULL, SQLITE_CORRUPT ...).
void inject(Point point, int sqliteCode, int count = 1, int skip = 0);
void clear();
// The faults armed and not yet struck.
int pending();

// Called by the engine before each operation: the code to fail with, or 0.
int strike(Point point);

// Clears every fault when a test scope ends.
struct Scope {
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { clear(); }
};

} // namespace daofaults
