// The dialog that edits one rule of a condition set. It stores nothing.

#pragma once

#include <string>

#include "main/dialogs/dialog.h"
#include "main/tables/rules/selection_rule.h"
#include "platform/forms/controls.h"

namespace qv {

// Cancelling leaves the caller's rule as it was, because the edits go into a copy.
class SelectionRuleDialog : public Dialog {
 public:
  struct Request {
    std::string caption;
    const ComboFields& fields;  // must outlive the dialog
    ConditionListRow rule;
    bool is_first = false;  // so it has no conjunction
  };

  SelectionRuleDialog(Desk& desk, const Request& request);

  // After OK.
  const ConditionListRow& rule() const { return rule_; }

 private:
  // Limits the characters in each of the two parenthesis boxes.
  static constexpr int kMostParentheses = 10;

  void Arrange();
  void ConnectHints();
  void Condition2Setup(const Request& request);
  void Form_Activate() override;

  // Null while none or a heading is chosen.
  const ComboField* ChosenField() const;
  // Must run after the choice in Field changes, or the Field button and Match Case keep the state
  // of the previous field.
  void SuitChosenField();
  void EnterComparedTo();
  bool RefusesKey(const QKeyEvent& key) const;
  void ChooseComparedField();
  void Ok() override;

  // Refers to the caller's list; ChosenField hands out pointers into it.
  const ComboFields& fields_;
  // Starts as the request's rule. Ok overwrites it even when the compared value is then refused,
  // so it is a result only once the dialog has closed with OK.
  ConditionListRow rule_;

  QComboBox* AndOr = ui::DropDown("AndOr", {"And", "Or"});
  QLineEdit* Leftparen = ui::TextBox("Leftparen", kMostParentheses);
  // Entry n stands for fields_[n].
  QComboBox* Field = ui::DropDown("Field");
  QComboBox* Comparison =
      ui::DropDown("Comparison", {"equal to", "greater than or equal to", "less than or equal to",
                                  "not equal to", "less than", "greater than"});
  QLineEdit* ComparedTo = ui::TextBox("ComparedTo");
  QLineEdit* RightParen = ui::TextBox("RightParen", kMostParentheses);
  QCheckBox* chkCaseSensitive = ui::CheckBox("chkCaseSensitive", "Match Case");
  QPushButton* cmdField = ui::Button("cmdField", "&Field...");
  // Shows the hint for the control that has the focus.
  QLabel* lblStatus = ui::Label("lblStatus");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
