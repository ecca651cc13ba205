/*
 * Edits one search-and-replace rule that applies either to all fields of a table or to a single
 * field. The constructor lists the fields, picks out the table headings and shows the rule.
 * SuitSearchIn then clears whichever of the two lists is not in use, and Ok tells the two kinds of
 * rule apart by that cleared list. The texts and choices reach the rule only in Ok, after the
 * checks, while the condition set is linked as soon as it has been edited.
 */
#include "main/dialogs/rules/replacement_dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "main/dialogs/conditions.h"
#include "main/library/replacement_rules.h"
#include "main/tables/rules/column_limit.h"
#include "platform/forms/layout.h"

namespace qv {

ReplacementDialog::ReplacementDialog(Desk& desk, Library& library, ReplacementRow rule)
    : Dialog(desk, {.name = "qvReplacements", .caption = "Search/Replace", .width = 6900_twips}),
      library_(library),
      rule_(std::move(rule)),
      fields_(FieldsFillCombo(library_, rule_.setup_id, Side::kSource)) {
  using namespace ui;
  SetLayout(Column{
      Grid{{"Search For:", SearchFor},
           {"Replace With:", ReplaceWith},
           {{}, Row{chkMatchCase, chkMatchWholeField, Stretch()}}},
      Group("Search In", Grid{{chkAllFields, cmbTables}, {chkOnlyforField, cmbFields}}),
      Stretch(),
      Row{cmdConditions, Stretch(), cmdOK, cmdCancel, cmdHelp},
  });
  SetButtons(cmdOK, cmdCancel, "ReplaceOK");
  OnHelp(cmdHelp, 98);
  OnClick(chkAllFields, [this] { SuitSearchIn(); });
  OnClick(chkOnlyforField, [this] { SuitSearchIn(); });
  OnClick(cmdConditions, [this] { EditRuleConditions(); });
  // Must come before ShowRule, which fills the table list from these headings and uses its lines
  // as indexes into them.
  std::ranges::copy_if(fields_, std::back_inserter(tables_), &ComboField::is_heading);
  ShowRule();
}

void ReplacementDialog::Form_Load() {
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

// A field_order of 0 marks a rule for all fields of a table; any other value names one field. Both
// lists are filled and searched, and SuitSearchIn comes last to clear the one that does not apply.
void ReplacementDialog::ShowRule() {
  ui::SetText(SearchFor, rule_.search_for);
  ui::SetText(ReplaceWith, rule_.replace_with);
  chkMatchCase->setChecked(rule_.match_case);
  chkMatchWholeField->setChecked(rule_.match_whole_field);
  (rule_.field_order == 0 ? chkAllFields : chkOnlyforField)->setChecked(true);

  ui::SetItems(cmbTables, LinesOf(tables_));
  for (int line = 0; line < cmbTables->count(); ++line) {
    if (tables_[line].row.table_id == rule_.table_id) cmbTables->setCurrentIndex(line);
  }
  ui::SetItems(cmbFields, LinesOf(fields_));
  for (int line = 0; line < cmbFields->count(); ++line) {
    if (fields_[line].row.field_order == rule_.field_order) cmbFields->setCurrentIndex(line);
  }
  SuitSearchIn();
}

// Runs at each change of option as well as on loading. The unused list is set to -1, not merely
// disabled, because Ok reads only the two indexes and not the option buttons.
void ReplacementDialog::SuitSearchIn() {
  const bool whole_table = chkAllFields->isChecked();
  cmbTables->setEnabled(whole_table);
  cmbFields->setEnabled(!whole_table);
  (whole_table ? cmbFields : cmbTables)->setCurrentIndex(-1);
}

// A rule that is in the library follows its set at once, as the set itself is stored at once. A new
// one takes the set along when it is saved.
void ReplacementDialog::EditRuleConditions() {
  rule_.condition_id = EditConditions(
      desk, library_,
      {.setup_id = rule_.setup_id,
       .condition_id = rule_.condition_id,
       .caption = "Search/Replace Conditions",
       .instructions =
           "You may insert, modify, and delete conditions or rules that define whether the "
           "given value will be replaced.  These conditions are evaluated for each row and "
           "field that matches the search for expression."});
  StoreReplacementConditions(library_, rule_.replace_id, rule_.condition_id);
}

// Each box is named after its column.
bool ReplacementDialog::Fits(QLineEdit* box) {
  const bool fits = FitsColumn(desk.user, schema::Replacements().def, ui::FromQt(box->objectName()),
                               ui::Text(box));
  if (!fits) box->setFocus();
  return fits;
}

void ReplacementDialog::Ok() {
  const int table = cmbTables->currentIndex();
  const int field = cmbFields->currentIndex();
  // A heading in the field list names a table, not a field, so it is refused just as an empty
  // choice is.
  if (table < 0 && (field < 0 || fields_[field].is_heading)) {
    return desk.user.ShowMessage("Please specify what table or field to search in.");
  }
  // The first text that does not fit ends the check, so there is one message at a time, with the
  // focus in its box.
  if (!Fits(SearchFor) || !Fits(ReplaceWith)) return;

  // One of the two is filled and the other emptied, which is how ShowRule tells them apart later.
  // A table gives its id and order 0; a field of order 12 gives an empty id and 12.
  rule_.table_id = table < 0 ? "" : tables_[table].row.table_id;
  rule_.field_order = table < 0 ? fields_[field].row.field_order : 0;
  rule_.search_for = ui::Text(SearchFor);
  rule_.replace_with = ui::Text(ReplaceWith);
  rule_.match_case = chkMatchCase->isChecked();
  rule_.match_whole_field = chkMatchWholeField->isChecked();

  StoreReplacement(library_, rule_);
  Dialog::Ok();
}

}  // namespace qv
