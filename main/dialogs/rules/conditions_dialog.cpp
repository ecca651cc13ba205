/*
 * Edits a condition set that the caller owns and that is held here by reference. Insert, Modify
 * and Remove change the set and then refill the list from its lines, so a list row serves as the
 * position of its rule. Ok checks the set before it stores anything, and for a query it stores the
 * record scope in the same transaction.
 */
#include "main/dialogs/rules/conditions_dialog.h"

#include <optional>
#include <utility>

#include "main/dialogs/rules/selection_rule_dialog.h"
#include "main/library/setup_changes.h"
#include "platform/system/number.h"

namespace qv {

ConditionsDialog::ConditionsDialog(Desk& desk, Library& library, const ConditionsRequest& request,
                                   ConditionSet& set)
    : RuleListDialog(desk, request.caption, request.instructions, 87),
      library_(library),
      set_(set),
      is_query_(request.query.has_value()) {
  OnClick(
      cmdInsert, [this] { ConditionInsert("Insert Selection Criteria", selection()); },
      "ConditionInsert");
  // The size is read at each click and is one past the last rule: with three rules the new one
  // goes to position 3.
  OnClick(cmdAppend, [this] { ConditionInsert("Append Selection Criteria", set_.rules().size()); });
  OnClick(
      cmdModify, [this] { ModifyIt(); }, "ConditionModifyIt");
  OnClick(cmdRemove, [this] { Remove(); });
  FillList(set_.Lines(), 0);
  if (is_query_) ShowRecordScope();
}

void ConditionsDialog::ShowRecordScope() {
  const SetupRow setup = library_.FindSetup(set_.setup_id()).value_or(SetupRow());
  // A bound of 0 leaves its box blank, and so does a setup that is not found, as its row is then a
  // default one.
  if (setup.from_row != 0) ui::SetText(FromRec, std::to_string(setup.from_row));
  if (setup.to_row != 0) ui::SetText(ToRec, std::to_string(setup.to_row));
  record_scope_->show();
}

void ConditionsDialog::SaveRecordScope() {
  StoreRecordScope(library_, set_.setup_id(), IntVal(ui::Text(FromRec)), IntVal(ui::Text(ToRec)));
}

// Cancelling the rule dialog leaves the set as it was. In an empty list selection() gives 0, so
// Insert puts the first rule at 0 and is_first holds.
void ConditionsDialog::ConditionInsert(std::string caption, size_t position) {
  SelectionRuleDialog dialog(desk, {.caption = std::move(caption),
                                    .fields = set_.fields(),
                                    .rule = {.Conjunction = selection() == 0 ? "" : "And"},
                                    .is_first = position == 0});
  if (!dialog.Ask()) return;
  set_.Insert(position, dialog.rule());
  FillList(set_.Lines(), position);
}

void ConditionsDialog::ModifyIt() {
  const size_t position = selection();
  SelectionRuleDialog dialog(desk, {.caption = "Modify Selection Criteria",
                                    .fields = set_.fields(),
                                    .rule = set_.rules().at(position),
                                    .is_first = position == 0});
  if (!dialog.Ask()) return;
  set_.Replace(position, dialog.rule());
  FillList(set_.Lines(), position);
}

void ConditionsDialog::Remove() {
  set_.Remove(selection());
  FillList(set_.Lines(), 0);
}

void ConditionsDialog::Ok() {
  // A flaw is shown and the dialog stays open, with nothing stored.
  if (const std::optional<std::string> flaw = set_.Check()) return desk.user.ShowMessage(*flaw);
  db::Transaction transaction(desk.services.engine);
  // Scope and rules are committed together, so one is not stored without the other.
  if (is_query_) SaveRecordScope();
  set_.Save();
  transaction.Commit();
  Dialog::Ok();
}

}  // namespace qv
