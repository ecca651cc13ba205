// The windows that show a table's records in a grid.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/desk.h"
#include "main/library/lookup_entries.h"
#include "main/library/rows.h"

namespace qv {

class OpenTables;
class Run;

enum class BrowseMode {
  kDesign,       // a child of the main window
  kTable,        // a modal dialog
  kTableScreen,  // the same, for the Table Structure dialog
};

struct BrowseRequest {
  TableRow table;  // need not be in the library
  // The columns, by field_name and under field_alias; none for all that the table has.
  std::vector<FieldRow> fields;
  BrowseMode mode = BrowseMode::kTable;
  std::string rights;  // "A"dd, "E"dit, "D"elete
  bool pick_range = false;
};

// Answers the range of a worksheet that the user picked, when one was.
std::optional<std::string> BrowseIt(Desk& desk, OpenTables& tables, const BrowseRequest& request);

// A table of a setup, or of the dictionary, with its fields and its rights.
void BrowseSetupTable(Desk& desk, OpenTables& tables, std::string_view table_id, BrowseMode mode);

void BrowseLookupTable(Desk& desk, OpenTables& tables, Run& run, LookupTable table);

}  // namespace qv
