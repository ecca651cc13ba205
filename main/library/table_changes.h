// Changes to the table rows of setups, each named for what the user, a host or a run did. Each is
// all or nothing, and its failure is the engine's Error.

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/common/table_choice.h"
#include "main/library/library.h"

namespace qv {

// The Field Mapping window shows the table's fields, or hides them.
void SetTableExpanded(Library& library, std::string_view table_id, bool expanded);

// Every table of every setup that lies in database `from` lies in `to` now.
void MoveDatabaseDirectory(Library& library, std::string_view from, std::string_view to);

// The table was last seen changed at `stamp`, by a verification or by the run that wrote it.
void StampVerified(Library& library, std::string_view table_id, std::string_view stamp);

// The user has pointed the table at another place. `alias_from_name` also names it after it.
void RelocateTable(Library& library, std::string_view table_id, const TableLocation& place,
                   bool alias_from_name);

// The query and the delete-after-update choice of a primary source.
void StoreTableQuery(Library& library, std::string_view table_id, std::string_view condition_id);
void StoreDeleteAfterUpdate(Library& library, std::string_view table_id, bool wanted);

// A row that was read here, changed as a whole by a host or by the link to a dictionary table,
// written over the stored one.
void SaveTable(Library& library, const TableRow& table);

// The row of a saved table structure, added or written over the stored one, and with `fields`
// its physical fields (ReplacePhysicalFields).
void StoreTableDefinition(Library& library, TableRow table,
                          const std::optional<std::vector<FieldRow>>& fields);

// The tables that were taken out of setups are forgotten when the program ends.
void PurgeDeletedTables(Library& library);

}  // namespace qv
