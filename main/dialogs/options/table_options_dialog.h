// The Table Options dialog: the tables of the setup that is chosen in the Transfer window, to be
// browsed or changed at run time.

#pragma once

#include <optional>
#include <string>

#include "main/dialogs/dialog.h"
#include "main/library/rows.h"
#include "platform/forms/controls.h"
#include "platform/forms/outline.h"

namespace qv {

class OpenTables;

class TableOptionsDialog : public Dialog {
 public:
  TableOptionsDialog(Desk& desk, OpenTables& tables, std::string setup_id);

 private:
  void Form_Load() override;
  void RefreshFilesOutline();
  std::optional<TableRow> SelectedTable(const ui::Outline& list) const;
  void SetButtons();
  void BrowseOutline(const ui::Outline& list);
  void ModifyClick();

  OpenTables& tables_;
  const std::string setup_id_;

  // The whole trees of the two sides, from which the list is made.
  ui::Outline* outSources = new ui::Outline("Outline1", "OUTLINE1");
  ui::Outline* outDestinations = new ui::Outline("Outline2", "OUTLINE2");
  ui::Outline* outTables = new ui::Outline("Outline3", "OUTLINE1 RUNTIME");
  QPushButton* cmdModify = ui::Button("cmdModify", "&Modify...");
  QPushButton* cmdBrowse = ui::Button("cmdBrowse", "&Browse...");
  QPushButton* cmdOK = ui::Button("cmdOK", "Close");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
