// What can be asked of a table of any kind, or done to it, without opening it. Failures go to the
// error function here; nothing is thrown.

#pragma once

#include <optional>
#include <string>

#include "main/common/table_choice.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/table/table_description.h"
#include "platform/system/date_time.h"

namespace qv {

enum class Existence {
  kMissing,
  kExists,
  kUnreachable,  // its database cannot be opened
};

Existence dvTableexists(OpenTables& tables, const TableLocation& table);

// Closes it first. A table that is not there counts as deleted.
bool dvTableDelete(OpenTables& tables, const TableLocation& table);

// None for a missing table, and where the driver cannot tell.
std::optional<DateTime> dvLastUpdated(OpenTables& tables, const TableLocation& table);
// The same as the library stores it in a table's last_verified; empty for none.
std::string LastUpdatedStamp(OpenTables& tables, const TableLocation& table);

// How a message names a table: with its database, unless that is of our own format.
std::string PlaceOf(const TableDescription& table);

// The table's own fields. A text file has those of its TEXT.INI section; without one they are
// guessed from its first lines, and a missing file has none. Empty after a failure.
FieldHeader dvTabledefsfield(OpenTables& tables, const TableDescription& table);

}  // namespace qv
