/*
 * Decides how a table is browsed and opens its rows in the fitting window. BrowseIt first settles
 * whether the host supplies the data and which rights it grants, then either lets the user pick a
 * worksheet range or shows the table. On the way the user may be asked whether to apply a stored
 * query. Steps that the host or the user calls off throw Abandoned, which leaves the remaining
 * steps undone.
 */
#include "main/dialogs/browse.h"

#include <fmt/format.h>

#include <utility>

#include "main/dialogs/browse/browse_dialog.h"
#include "main/dialogs/browse/browse_window.h"
#include "main/dialogs/browse/open_rows.h"
#include "main/tables/browse/browse_rights.h"
#include "main/tables/table/same_table.h"
#include "main/tables/table/table_description.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// A run finds the windows of its destinations by this.
std::string Caption(const TableRow& table) {
  return fmt::format("Browse - [{}]", table.table_alias);
}

void RequireHostForItsData(Desk& desk, const TableRow& table) {
  if (!TableDescription(table).IsHostSupplied() || desk.host.HasHost()) return;
  desk.user.ShowMessage(
      "When the Manually update/supply data option is checked, you must run the QUORVL.EXE using "
      "the VBX and then supply the requested data in the TRANSFERDATAREQUEST event for browse to "
      "display the source data.",
      Icon::kInformation);
  throw Abandoned();
}

std::string RightsFromHost(Desk& desk, const Library& library, const BrowseRequest& request) {
  const TableRow& table = request.table;
  const bool dictionary = !IsBlank(table.dict_table_id);
  // The host gets a copy, since it may change the rights while the request is constant.
  std::string rights = request.rights;
  // The event is raised for library tables as well, so a host can refuse those too, although their
  // rights end up empty in any case.
  if (!desk.host.EventBrowseTable(table.setup_id, table.table_alias, dictionary, rights)) {
    throw Abandoned();
  }
  // Only the library writes its tables: not a user in a grid, whatever a host or the dictionary
  // allows.
  return IsInLibraryFile(library, table) ? "" : rights;
}

// Asks only if the table is no destination and its condition is really in the library; otherwise
// the answer is no without a question. No opens the table unfiltered, while Cancel gives up the
// whole browse.
bool AskWhetherToQuery(Desk& desk, const Library& library, const TableRow& table) {
  if (table.destination_table || IsBlank(table.condition_id) ||
      !library.tblConditions.Find({{&ConditionRow::setup_id, table.setup_id},
                                   {&ConditionRow::condition_id, table.condition_id}})) {
    return false;
  }
  const Answer answer = desk.user.Ask({"Query has been defined for this table.  Execute query now?",
                                       Icon::kQuestion, "Question", Buttons::kYesNoCancel});
  if (answer == Answer::kCancel) throw Abandoned();
  return answer == Answer::kYes;
}

void ShowTable(Desk& desk, OpenTables& tables, const BrowseRequest& request,
               std::string_view rights) {
  // The question comes before any window is made, so a Cancel leaves none behind.
  RowCache rows =
      OpenRows(tables, request, AskWhetherToQuery(desk, tables.library(), request.table));
  if (request.mode == BrowseMode::kDesign) {
    // This window is not waited for: it takes over the rows and stays open after the function
    // returns, unlike the dialog below, which Ask runs to its end.
    return desk.forms
        .Open<BrowseWindow>(desk, tables, Caption(request.table), std::move(rows), rights)
        .Show();
  }
  BrowseDialog dialog(desk, tables, Caption(request.table));
  if (db::KindOf(request.table.database_connect).holds_cells) {
    dialog.ShowWorksheet(std::move(rows));
  } else {
    dialog.ShowRecords(std::move(rows), rights);
  }
  dialog.Ask();
}

// None where there is no range, or a bad one, which must not keep the user from picking a better.
std::optional<RowCache> OpenRangeInEffect(Desk& desk, OpenTables& tables, BrowseRequest request) {
  TableRow& table = request.table;
  const std::string_view range = Trim(table.wks_range);
  // A range of "*" counts as no range, just like a blank one, unless a range name is given.
  if ((range.empty() || range == "*") && IsBlank(table.wks_range_name)) return std::nullopt;

  // Asked outside the inner Attempt on purpose: Cancel then ends the browse, whereas a failure to
  // open the range merely leaves rows empty and sends the caller to the whole sheet.
  const bool query = AskWhetherToQuery(desk, tables.library(), table);
  // The request was passed by value, so PickRange still has its table_id when it opens the whole
  // sheet.
  table.table_id.clear();  // the fields that the library has may be those of another range
  std::optional<RowCache> rows;
  desk.services.Attempt("cmdBrowse", [&] { rows = OpenRows(tables, request, query); });
  return rows;
}

std::optional<std::string> PickRange(Desk& desk, OpenTables& tables, const BrowseRequest& request) {
  // Captures by reference, which holds because the dialog that stores it is destroyed before this
  // function returns.
  const auto open_whole_sheet = [&] { return OpenWholeSheet(tables, request.table); };
  BrowseDialog dialog(desk, tables, Caption(request.table));
  // If the file isn't there, no range is tried and the query question is not put; the whole sheet
  // is opened at once.
  const bool exists = IsFile(FilePath(request.table.location()));
  if (std::optional<RowCache> range =
          exists ? OpenRangeInEffect(desk, tables, request) : std::nullopt) {
    dialog.ShowRangeInEffect(std::move(*range), open_whole_sheet);
  } else {
    dialog.ShowSheetToPickFrom(open_whole_sheet());
  }
  if (!dialog.Ask()) return std::nullopt;
  // The range is read from the dialog's selection, so the dialog must still exist here.
  return dialog.PickedRange();
}

}  // namespace

// The result stays empty when the table is merely shown, when the pick is cancelled, and when a
// step inside Attempt throws before a range is assigned.
std::optional<std::string> BrowseIt(Desk& desk, OpenTables& tables, const BrowseRequest& request) {
  std::optional<std::string> range;
  desk.services.Attempt("cmdBrowse", [&] {
    RequireHostForItsData(desk, request.table);
    // Worked out even when a range is to be picked and the rights go unused, because the host can
    // refuse the browse at this point.
    const std::string rights = RightsFromHost(desk, tables.library(), request);
    if (request.pick_range && db::KindOf(request.table.database_connect).holds_cells) {
      range = PickRange(desk, tables, request);
    } else {
      ShowTable(desk, tables, request, rights);
    }
  });
  return range;
}

void BrowseSetupTable(Desk& desk, OpenTables& tables, std::string_view table_id, BrowseMode mode) {
  const Library& library = tables.library();
  const TableRow table = library.tblTables.Get({{&TableRow::table_id, table_id}});
  // As pick_range keeps its default of false, there is no range to answer and the result is
  // dropped.
  BrowseIt(desk, tables,
           {.table = table,
            .fields = library.FieldsOf(table),
            .mode = mode,
            .rights = GetBrowseRights(library, table)});
}

}  // namespace qv
