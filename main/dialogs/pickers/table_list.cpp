#include "main/dialogs/pickers/table_list.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "main/dialogs/browse.h"
#include "main/tables/opening/name_checks.h"
#include "platform/forms/path_label.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

const char* ListCaptionFor(TablePrompt::Purpose purpose) {
  if (purpose == TablePrompt::Purpose::kDictionary) return "Select Dictionary Table";
  return purpose == TablePrompt::Purpose::kSource ? "Source Tables" : "Destination Tables";
}

}  // namespace

TableList::TableList(Desk& desk, OpenTables& tables, TablePicker& picker)
    : ListDialog(desk, ListCaptionFor(picker.prompt().purpose)), tables_(tables), picker_(picker) {
  using namespace ui;
  const bool create = picker.current().create;
  Arrange(Column{PathLabel("Label1",
                           create ? "Table Name:"
                                  : ShownPath(picker.choice().location.database) + " Tables: "),
                 txtTableName},
          Column{Stretch(), cmdBrowse});
  txtTableName->setVisible(create);
  On(lstEntries, &QListWidget::itemPressed, [this] { SelectionChanged(); });
  OnClick(cmdBrowse, [this] { BrowseData(); });
  Handle("qvList_Activate", [this] { ReadTables(); });
  txtTableName->selectAll();
}

std::string TableList::TableName() const { return std::string(Trim(ui::Text(txtTableName))); }

void TableList::ReadTables() {
  const Hourglass hourglass(desk.user);
  const std::shared_ptr<db::Database> database = tables_.DatabaseOf(picker_.choice().location);
  if (database->HasTable("QVSOURCEDETAIL")) {
    desk.user.ShowMessage(
        fmt::format("You have selected an Quorvel {0} LIBRARY FILE. We recommend that you do not "
                    "change anything in this database or you could corrupt one or more of your "
                    "saved {0}s.",
                    desk.settings.gSetupAlias),
        Icon::kExclamation, "WARNING");
  }
  Fill(database->TableNames(), std::nullopt);
  ui::SetText(txtTableName, picker_.current().location.name);
  ui::SetText(lstEntries, picker_.current().location.name);
  // A single table is the one meant, unless another name is already given.
  if (lstEntries->count() == 1 && !selected() && TableName().empty()) lstEntries->setCurrentRow(0);
}

void TableList::SelectionChanged() {
  const bool has_selection = selected().has_value();
  if (has_selection) txtTableName->setText(lstEntries->selectedItems().front()->text());
  cmdOK->setEnabled(has_selection || picker_.current().create);
  cmdBrowse->setEnabled(has_selection);
}

void TableList::Ok() {
  if (RequireTableName(desk.user, TableName()) && picker_.TakeTable(TableName())) Dialog::Ok();
}

void TableList::BrowseData() {
  if (lstEntries->findItems(ui::ToQt(TableName()), Qt::MatchFixedString).isEmpty()) {
    return desk.user.ShowMessage("Please select a valid table to browse.", Icon::kExclamation);
  }
  TableChoice table = picker_.choice();
  table.location.name = TableName();
  BrowseLooseTable(desk, tables_, table);
}

bool BrowseLooseTable(Desk& desk, OpenTables& tables, const TableChoice& table) {
  const std::optional<TableRow> row = RowForBrowsing(desk.user, table);
  if (row) BrowseIt(desk, tables, {.table = *row, .rights = "AED"});
  return row.has_value();
}

}  // namespace qv
