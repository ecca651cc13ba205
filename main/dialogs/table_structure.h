// The Table Structure dialog, which defines the fields of a table and stores them in the library.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "main/dialogs/desk.h"
#include "main/library/rows.h"

namespace qv {

struct StructureTable {
  TableChoice table;
  std::string table_id;  // empty for a side that there is not
  std::string alias;
  std::string dict_table_id;  // of its template in the dictionary
};

struct StructureRequest {
  enum class Transfer { kImport, kExport, kDictionary };
  enum class Sides { kBoth, kSource, kDestination };

  std::string setup_id;
  Transfer transfer = Transfer::kImport;
  Side master = Side::kSource;  // the side that is shown
  Sides mode = Sides::kBoth;    // the sides that OK saves
  StructureTable source;
  StructureTable destination;
  std::optional<TableChoice> base;  // whose structure a new destination takes
  bool edit_mode = false;           // the table's rows are in the library already
  bool first_time = false;          // the setup is being created
  bool at_run_time = false;         // opened from the Transfer window: only the place may change
};

// False when the user cancelled or the table cannot be read. The user may have moved a table, which
// the request then shows.
bool TblStructureActivate(Desk& desk, StructureRequest& request);

// Opens the dialog for a table that is in the library. `destination_id` is the destination that
// goes with a source table, if any.
bool ModifyTable(Desk& desk, std::string_view table_id, std::string_view destination_id,
                 bool at_run_time);

}  // namespace qv
