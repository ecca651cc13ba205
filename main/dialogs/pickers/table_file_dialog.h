// The File Selection window as it asks for a table.

#pragma once

#include <string>

#include "main/dialogs/pickers/file_dialog.h"
#include "main/tables/pickers/table_picker.h"

namespace qv {

// A `current` without a name adds a table: the dialog then begins where it was last left.
class TableFileDialog : public FileDialog {
 public:
  TableFileDialog(Desk& desk, OpenTables& tables, const TableChoice& current,
                  const TablePrompt& prompt);

  const TableChoice& choice() const { return picker_.choice(); }

 private:
  bool IsAdding() const { return picker_.current().location.name.empty(); }
  bool IsDestination() const;
  std::string IniKey(const char* name) const;
  void BeginWhereLastLeft();
  void BeginAtCurrentTable();
  void RememberPlace();
  void ShowWhetherTypeWillDo();

  void TypeChosen() override;
  bool Offers(const Path& file) const override;
  void Accept(const std::string& name) override;
  void BrowseData();

  OpenTables& tables_;
  TablePicker picker_;
};

}  // namespace qv
