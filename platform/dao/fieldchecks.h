// The field checks that record writes make, given to SQL writes as well: temporary triggers
// on each table refuse text longer than its field, text where a number is due and numbers
// outside their type's range with Jet's errors, and store any other true value written to a
// yes/no field as -1, as Jet does. Temporary triggers live in the connection only, so the
// file itself is unchanged.
#pragma once

namespace daosql {
class Connection;
}

namespace fieldchecks {

// (Re)makes the triggers of every table of the connection's database.
void install(daosql::Connection& connection);
// Drops them (before a change of a table's design, which they would block).
void remove(daosql::Connection& connection);

} // namespace fieldchecks
