// The window that lists rules, be they those of a condition set or a setup's replacements.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QGroupBox>

#include "main/dialogs/dialog.h"
#include "platform/forms/controls.h"

namespace qv {

class RuleListDialog : public Dialog {
 protected:
  RuleListDialog(Desk& desk, std::string caption, std::string_view instructions, int help_context);

  // Lists the lines, selects one, and enables the buttons that need one.
  void FillList(const std::vector<std::string>& lines, size_t selection);
  // No selection counts as the first line.
  size_t selection() const;

  void Form_Activate() override { cmdInsert->setFocus(); }

  QLabel* lblTitle = ui::Label("lblTitle", "Include all records where:");
  QListWidget* lstRules = ui::ListBox("List1");
  QPushButton* cmdInsert = ui::Button("cmdInsert", "&Insert");
  QPushButton* cmdModify = ui::Button("cmdModify", "&Modify");
  QPushButton* cmdAppend = ui::Button("cmdAppend", "&Append");
  QPushButton* cmdRemove = ui::Button("cmdRemove", "&Delete");
  QLabel* lblInstructions = ui::Paragraph("lblInstructions");
  QGroupBox* record_scope_ = nullptr;  // hidden at first
  QLineEdit* FromRec = ui::TextBox("FromRec", kMostDigits);
  QLineEdit* ToRec = ui::TextBox("ToRec", kMostDigits);
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");

 private:
  static constexpr int kMostDigits = 9;  // of a record number, so that any fits the library
};

}  // namespace qv
