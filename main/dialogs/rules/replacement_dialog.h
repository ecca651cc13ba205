// The dialog that edits one search-and-replace rule.

#pragma once

#include "main/dialogs/dialog.h"
#include "main/tables/rules/combo_fields.h"
#include "platform/forms/controls.h"

namespace qv {

class Library;

// Works on its own copy of the rule, so the caller's row does not change; the caller has to read
// the library again to see the result.
class ReplacementDialog : public Dialog {
 public:
  // The rule has its id, but need not be in the library yet.
  ReplacementDialog(Desk& desk, Library& library, ReplacementRow rule);

 private:
  void Form_Load() override;
  void ShowRule();
  // Needed after each change of the option buttons, since Ok relies on the unused list having no
  // current line.
  void SuitSearchIn();
  void EditRuleConditions();
  bool Fits(QLineEdit* box);
  void Ok() override;

  Library& library_;
  // Must stay declared before fields_, whose initialiser reads the setup id from it; members are
  // initialised in the order of declaration.
  ReplacementRow rule_;
  // Lines of cmbFields match these entries one to one, headings included.
  const ComboFields fields_;
  ComboFields tables_;  // the headings alone

  QLineEdit* SearchFor = ui::TextBox("SearchFor");
  QLineEdit* ReplaceWith = ui::TextBox("ReplaceWith");
  QCheckBox* chkMatchCase = ui::CheckBox("chkMatchCase", "&Match Case");
  QCheckBox* chkMatchWholeField = ui::CheckBox("chkMatchWholeField", "Match &Whole Field");
  QRadioButton* chkAllFields = ui::Option("chkAllFields", "All Fields in &Table:");
  QComboBox* cmbTables = ui::DropDown("cmbTables");
  QRadioButton* chkOnlyforField = ui::Option("chkOnlyforField", "Only for &Field:");
  QComboBox* cmbFields = ui::DropDown("cmbFields");
  QPushButton* cmdConditions = ui::Button("cmdConditions", "Con&ditions...");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
