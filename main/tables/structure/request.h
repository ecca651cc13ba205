// What the Table Structure dialog is asked to define: one table that is shown, and the table on the
// other side of its transfer.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "main/library/library.h"
#include "main/library/rows.h"

namespace qv {

struct StructureTable {
  TableChoice table;
  std::string table_id;  // empty for a side that there is not
  std::string alias;
  std::string dict_table_id;  // of its template in the dictionary
};

// The side that a table of the library stands for.
StructureTable AsRequested(const TableRow& row);

struct StructureRequest {
  enum class Transfer { kImport, kExport, kDictionary };
  enum class Sides { kBoth, kSource, kDestination };

  bool IsImport() const { return transfer == Transfer::kImport; }
  bool IsExport() const { return transfer == Transfer::kExport; }
  bool IsDictionary() const { return transfer == Transfer::kDictionary; }
  bool IsNewSetup() const { return mode == Sides::kBoth && !edit_mode && !IsDictionary(); }
  bool ShowsSource() const { return master == Side::kSource; }
  // Whether the table that is shown is one that a run makes from its field rows.
  bool DesignsTable() const {
    return IsExport() && !ShowsSource() && !destination.table.existing_destination;
  }
  const StructureTable& On(Side side) const { return side == Side::kSource ? source : destination; }
  const StructureTable& shown() const { return On(master); }
  StructureTable& shown() { return ShowsSource() ? source : destination; }

  std::string setup_id;
  Transfer transfer = Transfer::kImport;
  Side master = Side::kSource;  // the side that is shown
  Sides mode = Sides::kBoth;    // the sides that OK saves
  StructureTable source;
  StructureTable destination;
  std::optional<TableChoice> base;  // whose structure a new destination takes
  bool edit_mode = false;           // the table's rows are in the library already
  bool first_time = false;          // the setup is being created
  bool at_run_time = false;         // opened from the Transfer window: the fields cannot change
};

// The request that edits a table of the library. `destination_id` is the destination that goes with
// a source table, if any. None after the user has been told what is lacking.
std::optional<StructureRequest> RequestToModify(const Library& library, std::string_view table_id,
                                                std::string_view destination_id, bool at_run_time);

}  // namespace qv
