// Browsing the library's own lists: drivers, functions, states and the parts of names.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QHeaderView>

#include "main/dialogs/browse.h"
#include "main/dialogs/browse/browse_window.h"
#include "main/engine/run.h"
#include "main/tables/browse/engine_rows.h"

namespace qv {
namespace {

struct LookupWindow {
  LookupTable table;
  std::string caption;
  ui::Twips width;
  RowQuery query;
  std::string rights = "AED";
  ui::Twips first_column;  // the least
};

LookupWindow WindowFor(LookupTable table) {
  const LookupWindow windows[] = {
      {.table = LookupTable::kInstalledDrivers,
       .caption = "Installed Drivers",
       .width = 3312_twips,
       .query = {.table = "qvDrivers",
                 .columns = {{"drivername", "Driver Name"}, {"installed", "Installed?"}}},
       .rights = "E"},
      {.table = LookupTable::kUserFunctions,
       .caption = "User-Defined Functions",
       .width = 4815_twips,
       .query = {.table = "qvFunctions",
                 .columns = {{"FunctionName", "Function Name"},
                             {"NumofParameters", "Number of Parameters"}},
                 .where = {"builtin = false or builtin is null"},
                 .presets = {{"builtin", false}}}},
      {.table = LookupTable::kStates,
       .caption = "States",
       .width = 4140_twips,
       .query = {.table = "qvState",
                 .columns = {{"Name", "State Name"}, {"State_code", "State Code"}},
                 .order_by = "Name"}},
      {.table = LookupTable::kNamePrefixes,
       .caption = "Name Prefixes",
       .width = 3030_twips,
       .query = {.table = "qvPrefix",
                 .columns = {{"prefix", "Name Prefix"}},
                 .order_by = "prefix"}},
      {.table = LookupTable::kNameSuffixes,
       .caption = "Name Suffixes",
       .width = 3030_twips,
       .query = {.table = "qvSuffix",
                 .columns = {{"suffix", "Name Suffix"}},
                 .order_by = "suffix"}},
      {.table = LookupTable::kLastNamePrefixes,
       .caption = "Last Name Prefixes",
       .width = 3030_twips,
       .query = {.table = "qvLastNamePrefix",
                 .columns = {{"LastNamePrefix", "Last Name Prefix"}},
                 .order_by = "LastNamePrefix"},
       .first_column = 2550_twips},
  };
  return *std::ranges::find(windows, table, &LookupWindow::table);
}

}  // namespace

void BrowseLookupTable(Desk& desk, OpenTables& tables, Run& run, LookupTable table) {
  desk.UnloadBlankForms();
  const Hourglass hourglass(desk.user);
  LookupWindow lookup = WindowFor(table);
  Library& library = tables.library();
  lookup.query.open_database = [&desk, &library] {
    return desk.services.engine.OpenDatabase({library.gLibraryFile.text()});
  };
  RowCache rows(std::make_unique<EngineRows>(std::move(lookup.query)));

  auto& window = desk.forms.Open<BrowseWindow>(desk, tables, lookup.caption, std::move(rows),
                                               lookup.rights, lookup.width);
  RecordGrid& grid = window.grid();
  grid.setColumnWidth(0, std::max(grid.columnWidth(0), lookup.first_column.pixels()));
  grid.horizontalHeader()->setStretchLastSection(true);
  grid.on_written = [&library, &run, table] {
    if (table == LookupTable::kInstalledDrivers) return library.LoadDrivers();
    run.MarkLookupsStale();
  };
  window.Show();
}

}  // namespace qv
