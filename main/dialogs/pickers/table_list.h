// The Lists window as it offers the tables of a database.

#pragma once

#include <string>

#include "main/dialogs/pickers/list_dialog.h"
#include "main/tables/pickers/table_picker.h"

namespace qv {

// OK completes the picker's choice. The name of a new table can be typed.
class TableList : public ListDialog {
 public:
  TableList(Desk& desk, OpenTables& tables, TablePicker& picker);

 private:
  std::string TableName() const;
  void ReadTables();
  void BrowseData();

  void SelectionChanged() override;
  void Ok() override;

  QLineEdit* txtTableName = ui::TextBox("Text1");
  QPushButton* cmdBrowse = ui::Button("cmdBrowse", "&Browse Data...");

  OpenTables& tables_;
  TablePicker& picker_;
};

// Browses a table that is in no setup, with all rights. False when its layout cannot be found.
bool BrowseLooseTable(Desk& desk, OpenTables& tables, const TableChoice& table);

}  // namespace qv
