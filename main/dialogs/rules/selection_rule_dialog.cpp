/*
 * Edits a working copy of one condition rule, which the caller reads through rule() after OK. The
 * constructor lays out the controls, attaches the handlers and then loads the request into the
 * controls. From then on ChosenField is what the handlers turn to: it decides which buttons are
 * enabled, which keys the compared value takes and which hint appears. Ok gathers the controls
 * into rule_ and lets SetComparedTo judge the compared value before the dialog closes.
 */
#include "main/dialogs/rules/selection_rule_dialog.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <QApplication>

#include "main/dialogs/lists.h"
#include "platform/forms/layout.h"

namespace qv {

SelectionRuleDialog::SelectionRuleDialog(Desk& desk, const Request& request)
    : Dialog(desk, {.name = "qvConditions2", .caption = request.caption, .width = 11400_twips}),
      fields_(request.fields),
      rule_(request.rule) {
  Arrange();
  SetButtons(cmdOK, cmdCancel, "Condition2OK");
  OnHelp(cmdHelp, 89);
  ui::KeyFilter(Leftparen, "(");
  ui::KeyFilter(RightParen, ")");
  OnClick(Field, [this] {
    cmdOK->setEnabled(ChosenField() != nullptr);
    SuitChosenField();
  });
  // A refused key beeps, and the true that is returned keeps it from reaching the box.
  OnKey(ComparedTo, [this](QKeyEvent& key) {
    const bool refused = RefusesKey(key);
    if (refused) QApplication::beep();
    return refused;
  });
  OnClick(cmdField, [this] { ChooseComparedField(); });
  ConnectHints();
  Condition2Setup(request);
}

void SelectionRuleDialog::Arrange() {
  using namespace ui;
  for (QLineEdit* box : {Leftparen, RightParen}) box->setFixedWidth(3 * fontMetrics().height());
  // The width comes from the minimum contents length, not from the longest entry, so long field
  // names cannot stretch the row.
  Field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // It grows with the window; on a narrow screen it gives way, so that the row is no wider.
  Field->setMinimumContentsLength(8);
  SetLayout(
      Column{
          Grid{{"And/Or:", "(", "Field:", "Comparision:", "Compared To:", ")"},
               {AndOr, Leftparen, Grow(Field), Comparison, Grow(ComparedTo), RightParen},
               {{}, {}, {}, {}, Row{chkCaseSensitive, Stretch(), cmdField}, {}}},
          lblStatus,
          Stretch(),
      },
      ButtonPlace::kFoot, Row{Stretch(), cmdOK, cmdCancel, cmdHelp});
}

void SelectionRuleDialog::ConnectHints() {
  // An empty text clears the hint of the control that had the focus before. ComparedTo is missing
  // because its hint depends on the chosen field; it gets its own handler below.
  const std::pair<QWidget*, std::string_view> hints[] = {
      {AndOr, "Select a conjunction to combine two or more expressions"},
      {Leftparen, "Enter a left parenthesis if you wish to group expression to be evaluated."},
      {Field, "Select a field"},
      {Comparison, "Select a comparison"},
      {RightParen, "Enter a right parenthesis if you wish to group expression to be evaluated."},
      {chkCaseSensitive, ""},
      {cmdField, ""},
      {cmdOK, ""},
      {cmdCancel, ""},
      {cmdHelp, ""},
  };
  for (const auto& [control, text] : hints) {
    OnEvent(control, QEvent::FocusIn, [this, hint = text](QEvent&) {
      ui::SetText(lblStatus, hint);
      return false;
    });
  }
  // Without a field EnterComparedTo has already moved the focus to Field, so true ends the
  // handling of this event here.
  OnEvent(ComparedTo, QEvent::FocusIn, [this](QEvent&) {
    EnterComparedTo();
    return !ChosenField();
  });
}

// Field is filled before its index is set, and SuitChosenField comes last because it reads that
// index.
void SelectionRuleDialog::Condition2Setup(const Request& request) {
  ui::SetText(AndOr, rule_.Conjunction);
  AndOr->setEnabled(!request.is_first);
  ui::SetText(Leftparen, rule_.LeftParen);
  ui::SetItems(Field, LinesOf(fields_));
  if (const auto field = std::ranges::find(fields_, rule_.field); field != fields_.end()) {
    Field->setCurrentIndex(static_cast<int>(field - fields_.begin()));
  }
  // An operator text that selects no entry falls back to the first one, "equal to".
  ui::SetText(Comparison, rule_.Operator);
  if (Comparison->currentIndex() < 0) Comparison->setCurrentIndex(0);
  ui::SetText(ComparedTo, rule_.ComparedTo());
  ui::SetText(RightParen, rule_.RightParen);
  chkCaseSensitive->setChecked(rule_.CaseSensitive);
  SuitChosenField();
}

void SelectionRuleDialog::Form_Activate() {
  AndOr->isEnabled() ? AndOr->setFocus() : Leftparen->setFocus();
}

// The position in the list serves as the index into fields_, so the list must hold one line for
// each field in the same order, headings included. The pointer leads into fields_ and is good for
// as long as that is.
const ComboField* SelectionRuleDialog::ChosenField() const {
  const int position = Field->currentIndex();
  return position < 0 || fields_[position].is_heading ? nullptr : &fields_[position];
}

void SelectionRuleDialog::SuitChosenField() {
  const ComboField* field = ChosenField();
  cmdField->setEnabled(field != nullptr);
  // Match Case is open for text fields, and also while no field is chosen.
  chkCaseSensitive->setEnabled(!field || GetFieldType(*field) == LiteralKind::kText);
}

void SelectionRuleDialog::EnterComparedTo() {
  const ComboField* field = ChosenField();
  if (!field) return Field->setFocus();
  ui::SetText(lblStatus, LiteralHint(GetFieldType(*field)));
}

// Arrow keys have no text and Backspace gives an unprintable character, so both pass. In a number
// field "7", "-" and "." pass, while "x" is refused.
bool SelectionRuleDialog::RefusesKey(const QKeyEvent& key) const {
  const ComboField* field = ChosenField();
  if (!field || key.text().isEmpty() || key.modifiers().testFlag(Qt::ControlModifier)) return false;
  const LiteralKind kind = GetFieldType(*field);
  const QChar typed = key.text().front();
  return (kind == LiteralKind::kNumber || kind == LiteralKind::kYesNo) && typed.isPrint() &&
         !QStringView(u"-0123456789.").contains(typed);
}

// Needs a chosen field, which it uses without a test; SuitChosenField keeps cmdField disabled
// while there is none. The position that comes back counts within comparable, not within fields_.
void SelectionRuleDialog::ChooseComparedField() {
  const ComboFields comparable = ComparableFields(fields_, ChosenField()->row.field_type);
  if (const std::optional<size_t> chosen = ChooseField(desk, LinesOf(comparable))) {
    ui::SetText(ComparedTo, comparable.at(*chosen).Reference());
  }
  ComparedTo->setFocus();
}

void SelectionRuleDialog::Ok() {
  const ComboField* field = ChosenField();
  if (!field) {
    desk.user.ShowMessage("Please select a field to compare to.", Icon::kExclamation);
    return Field->setFocus();
  }
  // The whole rule is replaced, so a member not named here falls back to its default. A disabled
  // Match Case counts as off even if its tick is still there. The compared value is set
  // afterwards, by SetComparedTo; when that refuses, the dialog stays open and the next OK builds
  // the rule anew from the controls.
  rule_ = {.Conjunction = ui::Text(AndOr),
           .LeftParen = ui::Text(Leftparen),
           .field = *field,
           .Operator = ui::Text(Comparison),
           .RightParen = ui::Text(RightParen),
           .CaseSensitive = chkCaseSensitive->isEnabled() && chkCaseSensitive->isChecked()};
  if (!SetComparedTo(desk.user, rule_, ui::Text(ComparedTo), fields_)) {
    return ComparedTo->setFocus();
  }
  Dialog::Ok();
}

}  // namespace qv
