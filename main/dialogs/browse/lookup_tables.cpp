// Browsing the library's own lists: drivers, functions, states and the parts of names. The library
// reads and changes them (LookupRows); the window names their columns.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QHeaderView>

#include "main/dialogs/browse.h"
#include "main/dialogs/browse/browse_window.h"
#include "main/engine/run.h"
#include "main/tables/browse/lookup_rows.h"

namespace qv {
namespace {

struct LookupWindow {
  LookupTable table;
  std::string caption;
  ui::Twips width;
  std::vector<std::string> captions;  // of the list's columns
  std::string rights = "AED";
  ui::Twips first_column;  // the least
};

LookupWindow WindowFor(LookupTable table) {
  const LookupWindow windows[] = {
      {.table = LookupTable::kInstalledDrivers,
       .caption = "Installed Drivers",
       .width = 3312_twips,
       .captions = {"Driver Name", "Installed?"},
       .rights = "E"},
      {.table = LookupTable::kUserFunctions,
       .caption = "User-Defined Functions",
       .width = 4815_twips,
       .captions = {"Function Name", "Number of Parameters"}},
      {.table = LookupTable::kStates,
       .caption = "States",
       .width = 4140_twips,
       .captions = {"State Name", "State Code"}},
      {.table = LookupTable::kNamePrefixes,
       .caption = "Name Prefixes",
       .width = 3030_twips,
       .captions = {"Name Prefix"}},
      {.table = LookupTable::kNameSuffixes,
       .caption = "Name Suffixes",
       .width = 3030_twips,
       .captions = {"Name Suffix"}},
      {.table = LookupTable::kLastNamePrefixes,
       .caption = "Last Name Prefixes",
       .width = 3030_twips,
       .captions = {"Last Name Prefix"},
       .first_column = 2550_twips},
  };
  return *std::ranges::find(windows, table, &LookupWindow::table);
}

}  // namespace

void BrowseLookupTable(Desk& desk, OpenTables& tables, Run& run, LookupTable table) {
  desk.UnloadBlankForms();
  const Hourglass hourglass(desk.user);
  LookupWindow lookup = WindowFor(table);
  RowCache rows(std::make_unique<LookupRows>(tables.library(), table, lookup.captions));

  auto& window = desk.forms.Open<BrowseWindow>(desk, tables, lookup.caption, std::move(rows),
                                               lookup.rights, lookup.width);
  RecordGrid& grid = window.grid();
  grid.setColumnWidth(0, std::max(grid.columnWidth(0), lookup.first_column.pixels()));
  grid.horizontalHeader()->setStretchLastSection(true);
  // The library reads its drivers again itself; the run's copies of the other lists are its own.
  grid.on_written = [&run, table] {
    if (table != LookupTable::kInstalledDrivers) run.MarkLookupsStale();
  };
  window.Show();
}

}  // namespace qv
