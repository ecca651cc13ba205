/*
 * Lists a setup's replacement rules and opens one for editing, using the buttons of the shared
 * rule list. After a rule was edited, added or deleted, ReplacementFillCombo reads the rules
 * again, so the list shows what the library holds. Rows and rules_ are filled together and share
 * their numbering.
 */
#include "main/dialogs/rules/replacement_list_dialog.h"

#include <fmt/format.h>

#include <utility>

#include "main/dialogs/rules/replacement_dialog.h"
#include "main/library/replacement_rules.h"

namespace qv {

ReplacementListDialog::ReplacementListDialog(Desk& desk, Library& library, std::string setup_id)
    : RuleListDialog(desk, "Replacements",
                     "You may insert, modify, and delete search and replace settings that will be "
                     "executed for each record transferred.  Use this option to replace one string "
                     "of data with another.",
                     98),
      library_(library),
      setup_id_(std::move(setup_id)) {
  ui::SetText(lblTitle,
              fmt::format("List of replacements for this {}:", desk.settings.gSetupAlias));
  // A new rule always goes to the end, so the third button is the one that deletes.
  ui::SetText(cmdAppend, "&Delete");
  cmdRemove->hide();
  OnClick(
      cmdInsert, [this] { Insert(); }, "ReplacementLoad");
  OnClick(
      cmdModify, [this] { ReplacementLoad(rules_.at(selection())); }, "ReplacementLoad");
  // FillList disables this button and cmdModify while the list is empty, so a click finds a rule
  // at selection().
  OnClick(cmdAppend, [this] { Delete(); });
  ReplacementFillCombo();
}

void ReplacementListDialog::ReplacementFillCombo(std::string_view selected_id) {
  rules_ = ReplacementsOf(library_, setup_id_);
  std::vector<std::string> lines;
  size_t selected = 0;
  for (const ReplacementRow& rule : rules_) {
    // The count of lines so far is the row this rule is about to get: the third rule gives 2. An
    // id that is not found leaves row 0 selected.
    if (rule.replace_id == selected_id) selected = lines.size();
    lines.push_back(fmt::format("Replace '{}' with '{}'", rule.search_for, rule.replace_with));
  }
  FillList(lines, selected);
}

void ReplacementListDialog::ReplacementLoad(ReplacementRow rule) {
  // The outcome of the dialog is not asked for, as reading the rules again suits both. A new rule
  // that was cancelled is not among them, so the first row is selected.
  ReplacementDialog(desk, library_, rule).Ask();
  ReplacementFillCombo(rule.replace_id);
}

void ReplacementListDialog::Insert() {
  // The id is taken before the rule is stored, so that the rule can be found and selected
  // afterwards.
  ReplacementLoad(
      {.setup_id = setup_id_, .replace_id = library_.NewReplaceId(), .match_whole_field = true});
}

void ReplacementListDialog::Delete() {
  DeleteReplacement(library_, rules_.at(selection()));
  ReplacementFillCombo();
}

}  // namespace qv
