#include "main/dialogs/pickers/dictionary_lists.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "main/common/ini.h"
#include "main/dialogs/browse.h"
#include "main/dialogs/dictionary_options.h"
#include "main/dialogs/file_selection.h"
#include "main/dialogs/table_structure.h"
#include "main/library/aliases.h"
#include "main/library/delete_table.h"

namespace qv {

DictionaryList::DictionaryList(Desk& desk, OpenTables& tables, std::string caption)
    : ListDialog(desk, std::move(caption)), tables_(tables) {
  OnClick(cmdBrowse,
          [this] { BrowseSetupTable(this->desk, tables_, entry().table_id, BrowseMode::kTable); });
}

void DictionaryList::ShowEntries(std::vector<DictionaryEntry> entries, std::string_view table_id) {
  entries_ = std::move(entries);
  std::vector<std::string> texts;
  size_t selection = 0;
  for (const DictionaryEntry& entry : entries_) {
    if (entry.table_id == table_id) selection = texts.size();
    texts.push_back(entry.text);
  }
  Fill(texts, selection);
}

TableRow DictionaryList::Table() const {
  return tables_.library().tblTables.Get({{&TableRow::table_id, entry().table_id}});
}

// Choosing.

DictionaryTableList::DictionaryTableList(Desk& desk, OpenTables& tables, bool importing)
    : DictionaryList(desk, tables, importing ? "Destination Tables" : "Source Tables") {
  Arrange(lblTablesCaption, ui::Column{ui::Stretch(), cmdBrowse});
  Handle("qvList_Activate", [&] {
    const Hourglass hourglass(desk.user);
    tables_.library().LoadDrivers();
    ShowEntries(OfferedDictionaryTables(tables_.library(), importing));
  });
}

bool DictionaryTableList::Choose() {
  if (lstEntries->count() != 1) return Ask();
  Ok();
  return status() == "OK";
}

void DictionaryTableList::SelectionChanged() {
  ListDialog::SelectionChanged();
  cmdBrowse->setEnabled(selected().has_value());
}

void DictionaryTableList::Ok() {
  const std::optional<TableChoice> table = VerifyDictionaryTable(tables_, Table());
  if (!table) return;
  choice_ = {.table = *table, .alias = entry().text, .dict_table_id = entry().table_id};
  Dialog::Ok();
}

// Maintaining.

DataDictionaryList::DataDictionaryList(Desk& desk, OpenTables& tables)
    : DictionaryList(desk, tables, "Data Dictionary") {
  using namespace ui;
  Arrange(lblTablesCaption,
          Column{Stretch(), cmdInsert, cmdModify, cmdDelete, Stretch(), cmdBrowse, cmdOptions,
                 chkDictionary},
          /*help_context=*/0);
  cmdOK->setText("Close");
  cmdCancel->hide();
  SetKeyButtons(nullptr, cmdOK);
  chkDictionary->setChecked(desk.settings.gDictionaryOn);
  OnClick(cmdInsert, [this] { Insert(); });
  OnClick(cmdModify, [this] { Modify(); });
  OnClick(cmdDelete, [this] { Delete(); });
  OnClick(cmdOptions, [this] { Options(); });
  Handle("qvList_Activate", [this] { ReadTables(); });
}

void DataDictionaryList::ReadTables(std::string_view selected_id) {
  ShowEntries(AllDictionaryTables(tables_.library()), selected_id);
  const bool has_tables = lstEntries->count() > 0;
  for (QWidget* control : std::initializer_list<QWidget*>{cmdModify, cmdDelete, cmdBrowse,
                                                          cmdOptions, chkDictionary}) {
    control->setEnabled(has_tables);
  }
  if (!has_tables) chkDictionary->setChecked(false);
}

void DataDictionaryList::Insert() {
  const std::optional<TableChoice> table =
      GetdbTable(desk, tables_, {}, {.purpose = TablePrompt::Purpose::kDictionary});
  if (!table) return;
  const std::optional<std::string> alias = UniqueTableAlias(
      tables_.library(),
      {.setup_id = std::string(kDictionaryId), .default_alias = table->location.name});
  if (alias) Define(*table, tables_.library().NewTableId(), *alias, /*edit_mode=*/false);
}

void DataDictionaryList::Modify() {
  const TableRow row = Table();
  if (row.real_name.empty()) return;
  Define({.driver_name = row.connect_name,
          .location = row.location(),
          .text_format = row.ascii_format,
          .manual_update = row.manual_update},
         row.table_id, row.table_alias, /*edit_mode=*/true);
}

void DataDictionaryList::Define(const TableChoice& table, const std::string& table_id,
                                const std::string& alias, bool edit_mode) {
  StructureTable side{.table = table, .table_id = table_id, .alias = alias};
  side.table.create = false;
  StructureRequest request{.setup_id = std::string(kDictionaryId),
                           .transfer = StructureRequest::Transfer::kDictionary,
                           .source = side,
                           .destination = side,
                           .edit_mode = edit_mode,
                           .first_time = true};
  if (TblStructureActivate(desk, tables_, request)) ReadTables(table_id);
}

void DataDictionaryList::Delete() {
  if (DeleteTable(tables_.library(), Table())) ReadTables();
}

void DataDictionaryList::Options() {
  const DictionaryEntry table = entry();
  const std::optional<DictExtrasRow> options = DictOptionsShow(
      desk, tables_.library(), DictOptionsTags(tables_.library(), table.table_id, table.table_id),
      table.text);
  if (options) DictOptionsUpdate(tables_.library(), table.table_id, *options);
}

void DataDictionaryList::Ok() {
  const bool on = chkDictionary->isChecked();
  StoreINI("defaults", "Dictionary", on ? "ON" : "OFF", desk.settings.gIniFile);
  desk.settings.gDictionaryOn = on;
  Dialog::Ok();
}

}  // namespace qv
