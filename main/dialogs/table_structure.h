// The Table Structure dialog, which defines the fields of a table and stores them in the library.

#pragma once

#include <string_view>

#include "main/dialogs/desk.h"
#include "main/tables/structure/request.h"

namespace qv {

class OpenTables;

// False when the user cancelled or the table cannot be read; nothing of a new setup is then left in
// the library. The user may have moved a table, which the request then shows.
bool TblStructureActivate(Desk& desk, OpenTables& tables, StructureRequest& request);

// Opens the dialog for a table that is in the library. `destination_id` is the destination that
// goes with a source table, if any.
bool ModifyTable(Desk& desk, OpenTables& tables, std::string_view table_id,
                 std::string_view destination_id, bool at_run_time);

}  // namespace qv
