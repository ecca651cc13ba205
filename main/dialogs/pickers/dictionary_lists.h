// The Lists window as it offers the tables of the data dictionary, and as it maintains them.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/lists.h"
#include "main/dialogs/pickers/list_dialog.h"
#include "main/tables/dictionary/dictionary_tables.h"

namespace qv {

// What the two have in common.
class DictionaryList : public ListDialog {
 protected:
  DictionaryList(Desk& desk, OpenTables& tables, std::string caption);

  // Selects the entry of that table, or else the first.
  void ShowEntries(std::vector<DictionaryEntry> entries, std::string_view table_id = {});
  const DictionaryEntry& entry() const { return entries_.at(selected().value_or(0)); }
  TableRow Table() const;

  QLabel* lblTablesCaption = ui::Label("Label1", "Tables: ");
  QPushButton* cmdBrowse = ui::Button("cmdBrowse", "&Browse Data...");

 protected:
  OpenTables& tables_;

 private:
  std::vector<DictionaryEntry> entries_;
};

class DictionaryTableList : public DictionaryList {
 public:
  DictionaryTableList(Desk& desk, OpenTables& tables, bool importing);

  // A single entry is taken without showing the window.
  bool Choose();
  const DictionaryChoice& choice() const { return choice_; }

 private:
  void SelectionChanged() override;
  void Ok() override;

  DictionaryChoice choice_;
};

// Every change of a table is stored at once; Close stores the switch.
class DataDictionaryList : public DictionaryList {
 public:
  DataDictionaryList(Desk& desk, OpenTables& tables);

 private:
  void ReadTables(std::string_view selected_id = {});
  void Insert();
  void Modify();
  void Delete();
  void Options();
  void Define(const TableChoice& table, const std::string& table_id, const std::string& alias,
              bool edit_mode);

  void SelectionChanged() override {}
  void DoubleClicked() override { Modify(); }
  void Ok() override;

  QPushButton* cmdInsert = ui::Button("cmdInsert", "&Insert");
  QPushButton* cmdModify = ui::Button("cmdModify", "&Modify");
  QPushButton* cmdDelete = ui::Button("cmdDelete", "&Delete");
  QPushButton* cmdOptions = ui::Button("cmdOptions", "Op&tions...");
  QCheckBox* chkDictionary = ui::CheckBox("chkDictionary", "Dictionary &On");
};

}  // namespace qv
