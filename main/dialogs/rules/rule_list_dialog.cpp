/*
 * Lays out the parts that the rule dialogs share: a list with its buttons, the instructions and a
 * record scope that starts hidden. A derived class connects the buttons, passes its lines to
 * FillList after each change and reads the chosen row through selection().
 */
#include "main/dialogs/rules/rule_list_dialog.h"

#include <algorithm>
#include <utility>

#include "platform/forms/layout.h"

namespace qv {

RuleListDialog::RuleListDialog(Desk& desk, std::string caption, std::string_view instructions,
                               int help_context)
    : Dialog(desk, {.name = "qvConditions",
                    .caption = std::move(caption),
                    .width = 9300_twips,
                    .height = 3875_twips}) {
  using namespace ui;
  SetText(lblInstructions, instructions);
  lblInstructions->setAlignment(Qt::AlignTop);
  // Only digits can be typed, so neither a sign nor a decimal point gets in.
  for (QLineEdit* box : {FromRec, ToRec}) KeyFilter(box, "0123456789");
  record_scope_ = Group("Record Scope:", Grid{{"From Record:", FromRec}, {"To Record:", ToRec}});
  SetLayout(Column{
      lblTitle,
      Grow(Row{Grow(lstRules), Column{cmdInsert, cmdModify, cmdAppend, cmdRemove, Stretch()}}),
      Row{Grow(Group("Instructions:", lblInstructions), 2), Grow(record_scope_)},
      Row{Stretch(), cmdOK, cmdCancel, cmdHelp},
  });
  record_scope_->hide();
  SetButtons(cmdOK, cmdCancel, "ConditionOK");
  OnHelp(cmdHelp, help_context);
  // Clicking the button runs whatever the derived class connected to it, and does nothing while
  // the button is disabled.
  On(lstRules, &QListWidget::itemDoubleClicked, [this] { cmdModify->click(); });
}

void RuleListDialog::FillList(const std::vector<std::string>& lines, size_t selection) {
  ui::SetItems(lstRules, lines);
  lstRules->setCurrentRow(static_cast<int>(selection));
  // Without rules Insert is the one list button left enabled, so it gets the focus.
  if (lines.empty()) cmdInsert->setFocus();
  for (QPushButton* button : {cmdModify, cmdAppend, cmdRemove}) button->setEnabled(!lines.empty());
}

// With no current row Qt gives -1, which becomes 0 here. In an empty list that is a place to
// insert at, not a rule.
size_t RuleListDialog::selection() const { return std::max(lstRules->currentRow(), 0); }

}  // namespace qv
