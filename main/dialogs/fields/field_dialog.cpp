/*
 * Edits a field draft on three tab pages. Loading copies the draft's row into the controls; Ok
 * reads them back with ReadOptions, TakeAlias and GetFieldExpr, checks them and saves the draft.
 * Most edits stay in the controls until then, but the update condition goes into the row at once.
 * The value options and the function options share the FieldExpression box, so their handlers
 * clear, fill and disable it for one another, and expression_locked_ remembers whether it is
 * closed to typing.
 */
#include "main/dialogs/fields/field_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "main/dialogs/conditions.h"
#include "main/dialogs/setup_outline.h"
#include "platform/forms/layout.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kHelpContext = 53;
constexpr std::string_view kDigits = "01234567890";
constexpr std::string_view kHintIndent = "            ";

const std::vector<std::string> kDateOrders = {"<None>", "MDY", "MYD", "YMD", "YDM", "DMY", "DYM"};

// One help text for the hint labels. The topic is the key that SetHint is given, and ShowHint puts
// the closing after the text.
struct Hint {
  std::string_view topic;
  std::string_view text;
  std::string_view closing;
};

// ShowHint compares topics exactly, so a key must be spelled here as in ConnectHints and
// kPageTopics, down to the colon of "FIELD EXPRESSION:".
constexpr Hint kHints[] = {
    {"OUTLINE",
     "When creating calculated fields, you may drag and drop fields from the tables/fields list "
     "and drop then in the field expression box to define the field(s) your calculation will be "
     "based on.",
     "     Press F1 for additional help."},
    {"FIELD EXPRESSION:",
     "You may retrieve a value in several ways:  From a field in your table, a command line "
     "parameter, an INI file setting, or a value inputted from the user. Use the 'tabs' above for "
     "more options.",
     "   Press F1 for additional help."},
    {"FIELD ALIAS",
     "Each field or calculation must have an alias that uniquely identifies it.  Note that data "
     "type and field size may NOT be edited from this screen.",
     "     Press F1 for additional help."},
    {"GENERAL FORMATTING",
     "All of the functions on this screen will apply towards the field value selected on the "
     "previous screen.  Check one or more formatting options to apply to the field.",
     "     Press F1 for additional help."},
    {"DATE FORMATTING",
     "Date formatting here is generally only necessary when reading a date value from a character "
     "field or when sending a date value to a character field destination.  DATE data types are "
     "always converted automatically.",
     "     Press F1 for additional help."},
    {"UPDATE CONDITION",
     "You may conditionally update each individual field that you link to a destination.  The "
     "conditions button will allow you to specify the criteria that must evaluate to true before "
     "the update can take place.",
     "  Press F1 for additional help."},
    {"RANGE CHECKING",
     "If a value, whether it consists of characters or numbers, may be checked to see if it falls "
     "within a certain range and if it doesn't, one or more responses may be selected to deal with "
     "a failed range check.",
     "   Press F1 for additional help."},
    {"FUNCTIONS",
     "In the Functions Section you may choose to increment an ID field by number or letters.",
     "\r\n   A set of extended functions are also available in the drop down list.\r\nPress F1 for "
     "additional Help."},
};

// The topic of each page, in the order of the pages.
constexpr std::string_view kPageTopics[] = {"OUTLINE", "GENERAL FORMATTING", "FUNCTIONS"};

void Check(QAbstractButton* option, bool checked) {
  // An option that is alone in being checked cannot be unchecked otherwise.
  option->setAutoExclusive(false);
  option->setChecked(checked);
  // Exclusivity comes back at once, so the next click on a neighbouring option clears this one as
  // usual.
  option->setAutoExclusive(true);
}

// The letter for range_continue. "A" is tested first, then "E", and "C" covers the rest, also when
// neither button is checked. ShowOtherOptions reads the letters in the same way.
std::string RangeAnswer(const QRadioButton* ask, const QRadioButton* end) {
  if (ask->isChecked()) return "A";
  return end->isChecked() ? "E" : "C";
}

// A zero is shown as an empty box, while 12 is shown as "12".
std::string Digits(int number) { return number == 0 ? std::string() : std::to_string(number); }

}  // namespace

FieldDialog::FieldDialog(Desk& desk, Library& library, FieldDraft& draft)
    : Dialog(desk, {.name = "qvFieldProperties",
                    .caption = "Field Properties",
                    .width = 8400_twips,
                    .height = 6300_twips}),
      library_(library),
      draft_(draft) {
  // Must come first: it creates tabPages, to which ConnectHints connects and which the handlers of
  // ReserveHintRoom ask for the page in view.
  Arrange();
  SetButtons(cmdOK, cmdCancel, "FieldPropertiesOK");
  OnHelp(cmdHelp, kHelpContext);
  ConnectValueOptions();
  ConnectFunctionOptions();
  ConnectUpdateOptions();
  ConnectOutline();
  ConnectHints();
  ReserveHintRoom();
  for (QLineEdit* box : {StartPos, EndPos, Round}) {
    ui::KeyFilter(box, kDigits);
    box->setMaximumWidth(fontMetrics().averageCharWidth() * 10);
  }
  for (QComboBox* list : {SourceDateDelim, DestnDateDelim}) list->lineEdit()->setMaxLength(10);
  ExtendedFunctions->lineEdit()->setMaxLength(255);
  ui::SetItems(SourceDateOrder, kDateOrders);
  ui::SetItems(DestnDateOrder, kDateOrders);
}

void FieldDialog::Arrange() {
  using namespace ui;
  // The order of the tabs must agree with kPageTopics, with the array of labels in SetHint and
  // with the Page values, which Refuse casts to a tab index.
  tabPages = Named("VSIndexTab1", Tabs({{"&Basic Settings", BasicPage()},
                                        {"&Formatting", FormattingPage()},
                                        {"Other Op&tions", OtherPage()}}));
  SetLayout(tabPages, ButtonPlace::kFoot, Row{Stretch(), cmdOK, cmdCancel, cmdHelp});
}

QWidget* FieldDialog::BasicPage() {
  using namespace ui;
  // These two are labels in sunken frames: they look like boxes but take no input.
  for (QLabel* shown : {data_type, Field_size}) {
    shown->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    shown->setMinimumWidth(fontMetrics().averageCharWidth() * 14);
  }
  outFields->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
  outFields->setDragEnabled(false);  // dragging is done here, onto the value box
  return Panel(Column{
      Grow(Row{
          Grow(Column{
              Row{lblFieldAlias, Grow(FieldAlias)},
              Group("Field Value",
                    Column{chkFieldExpression, FieldExpression, chkUserInputted, UserInputted,
                           Grid{{chkCommandLine, CommandLine}, {chkINISetting, INISetting}}}),
              Group("Physical Structure",
                    Row{"Data Type:", data_type, "Field Size:", Field_size, Stretch()}),
              Stretch(),
          }),
          Column{lblOutline, Grow(outFields)},
      }),
      lblHints,
  });
}

QWidget* FieldDialog::FormattingPage() {
  using namespace ui;
  // Builds the source and the destination group alike, so a row added here appears in both.
  const auto date_group = [](std::string_view title, QComboBox* order, QComboBox* delimiter,
                             QCheckBox* four_digits) {
    return Group(title,
                 Grid{{"Date Order:", order}, {"Date Delimiter:", delimiter}, {four_digits}});
  };
  return Panel(Column{
      Row{
          Group("", Grid{{chkTrimLeading, chkUpperCase},
                         {chkTrimTrailing, chkLowerCase},
                         {chkTrimLeadingZeros, chkProperCase},
                         {chkAddLeadingZeros, chkRightJustify},
                         {chkLastNameFirst, chkLeftJustify},
                         {chkFirstNameFirst}}),
          Column{Grid{{"Start at Position:", StartPos},
                      {"End at Position:", EndPos},
                      {"Decimals to Round to:", Round}},
                 Stretch()},
      },
      Row{Grow(date_group("Source Field", SourceDateOrder, SourceDateDelim,
                          chkSourceFourDigitYears)),
          Grow(date_group("Destination Field", DestnDateOrder, DestnDateDelim,
                          chkDestnFourDigitYears))},
      Stretch(),
      lblFormattingHint,
  });
}

QWidget* FieldDialog::OtherPage() {
  using namespace ui;
  // Qt makes radio buttons exclusive among those with the same parent. The groups and the inner
  // panel therefore keep the update options, the range answers and the functions from unchecking
  // one another.
  return Panel(Column{
      Row{
          Group("Update destination field:", Column{chkAlways, chkIfBlank, chkIfConditions,
                                                    Row{Stretch(), cmdConditions}, Stretch()}),
          Grow(Group("Range Checking",
                     Column{Grid{{"From Range:", FromRange}, {"To Range:", ToRange}},
                            Row{Panel(Column{"If Not in Range:", chkContinue, chkAsktoContinue,
                                             chkEndConversion}),
                                Column{Stretch(), chkRangeLog, chkRangeSkip}, Stretch()}})),
      },
      Group("Functions", Grid{{chkExtendedFunctions, Grow(ExtendedFunctions)},
                              {chkIncrementNext},
                              {chkIncrementStart, IncrementStart}}),
      Stretch(),
      lblOtherHint,
  });
}

void FieldDialog::ConnectValueOptions() {
  for (QRadioButton* option :
       {chkFieldExpression, chkUserInputted, chkCommandLine, chkINISetting}) {
    // The option is captured by value because the handler runs long after the loop variable is
    // gone.
    OnClick(option, [this, option] { ChooseValueSource(option); });
  }
}

void FieldDialog::ConnectFunctionOptions() {
  OnClick(chkExtendedFunctions, [this] { ChooseExtendedFunctions(); });
  OnClick(chkIncrementNext, [this] { ChooseIncrementNext(); });
  OnClick(chkIncrementStart, [this] { ChooseIncrementStart(); });
  OnEvent(chkIncrementNext, QEvent::MouseButtonDblClick, [this](QEvent&) {
    Check(chkIncrementNext, false);
    // Just the marker is removed; an expression that the user has typed stays.
    if (ui::Text(FieldExpression) == kIncrementNextMarker) FieldExpression->clear();
    if (!FieldExpression->isEnabled()) ClearFunctionOptions();
    // True consumes the event. A button would otherwise take the double click as another press and
    // check the option again.
    return true;
  });
  OnEvent(chkIncrementStart, QEvent::MouseButtonDblClick, [this](QEvent&) {
    if (!FieldExpression->isEnabled()) ClearFunctionOptions();
    return true;
  });
  OnEvent(chkExtendedFunctions, QEvent::FocusIn, [this](QEvent&) {
    if (draft_.row.calculated) outFields->setEnabled(true);
    return false;
  });
  OnLostFocus(IncrementStart, [this] {
    // The box may lose the focus after another function was chosen, whose value must not be
    // overwritten with an increment.
    if (chkIncrementStart->isChecked()) ShowIncrementStart();
  });
  On(IncrementStart, &QLineEdit::textEdited, [this] { ShowIncrementStart(); });
  OnClick(ExtendedFunctions, [this] { ShowDateOrTimeFunction(); });
  OnLostFocus(ExtendedFunctions, [this] {
    const QWidget* next = QApplication::focusWidget();
    // On the way to OK the check is left to Ok, which calls ValidFunction itself. On the way to
    // Cancel a message about a function that is to be dropped would only be in the way.
    if (next != cmdOK && next != cmdCancel) ValidFunction();
  });
}

void FieldDialog::ConnectUpdateOptions() {
  for (QRadioButton* option : {chkAlways, chkIfBlank, chkIfConditions}) {
    OnClick(option, [this, option] { ChooseUpdate(option); });
  }
  OnClick(cmdConditions, [this] { EditFieldConditions(); });
}

// A field is dragged with the left button from the outline onto the value box.
void FieldDialog::ConnectOutline() {
  // A double click, Enter and a finished drag all lead to InsertField, which works on the
  // outline's selected entry.
  On(
      outFields, &QTreeWidget::itemDoubleClicked, [this] { InsertField(); }, "InsertField");
  OnKey(outFields, [this](QKeyEvent& key) {
    // Qt reports the main key as Key_Return and that of the keypad as Key_Enter. Both insert, and
    // answering true keeps the key from also pressing OK.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    Handle("InsertField", [this] { InsertField(); });
    return true;
  });
  // The mouse events of a Qt item view arrive at its viewport and not at the view itself, so the
  // handlers are placed there.
  QWidget* viewport = outFields->viewport();
  OnEvent(viewport, QEvent::MouseButtonPress, [this](QEvent& event) {
    const auto& mouse = static_cast<QMouseEvent&>(event);
    const std::optional<ui::Outline::Entry> entry = outFields->Under(mouse.position().toPoint());
    // A drag starts with a left press on a field. A press on a table, on empty space or with
    // another button sets the flag to false, so each press decides anew.
    dragging_from_outline_ = mouse.button() == Qt::LeftButton && entry && !entry->is_branch();
    // The press goes on to the outline, which selects the field under the pointer; InsertField
    // takes that selection at the end of the drag.
    return false;
  });
  // Left to itself, the outline would move its selection along with the pointer.
  OnEvent(viewport, QEvent::MouseMove, [this](QEvent&) {
    if (dragging_from_outline_) outFields->viewport()->setCursor(Qt::DragCopyCursor);
    return dragging_from_outline_;
  });
  OnEvent(viewport, QEvent::MouseButtonRelease, [this](QEvent& event) {
    if (!dragging_from_outline_) return false;
    // Reset before the drop is handled, so that a message shown by InsertField or a failure in it
    // cannot leave the drag going.
    dragging_from_outline_ = false;
    outFields->viewport()->unsetCursor();
    // Qt keeps sending the mouse to the widget where the button went down, so the release arrives
    // here even over the value box. Its position must therefore be taken globally.
    const auto& mouse = static_cast<QMouseEvent&>(event);
    if (EndsDragOnExpression(mouse.globalPosition().toPoint())) {
      Handle("InsertField", [this] { InsertField(); });
    }
    return false;
  });
}

bool FieldDialog::EndsDragOnExpression(const QPoint& global) {
  // The point is converted to the box's own coordinates because rect() starts at 0,0 there and not
  // at the box's place on the screen.
  return FieldExpression->rect().contains(FieldExpression->mapFromGlobal(global));
}

void FieldDialog::ConnectHints() {
  HintOnFocus("OUTLINE", {outFields});
  HintOnFocus("FIELD EXPRESSION:",
              {chkFieldExpression, FieldExpression, chkUserInputted, UserInputted, chkCommandLine,
               CommandLine, chkINISetting, INISetting});
  HintOnFocus("FIELD ALIAS", {FieldAlias});
  HintOnFocus("GENERAL FORMATTING",
              {chkTrimLeading, chkTrimTrailing, chkTrimLeadingZeros, chkAddLeadingZeros,
               chkUpperCase, chkLowerCase, chkProperCase, chkRightJustify, chkLeftJustify,
               chkLastNameFirst, chkFirstNameFirst, StartPos, EndPos, Round});
  HintOnFocus("DATE FORMATTING", {SourceDateOrder, SourceDateDelim, chkSourceFourDigitYears,
                                  DestnDateOrder, DestnDateDelim, chkDestnFourDigitYears});
  HintOnFocus("UPDATE CONDITION", {chkAlways, chkIfBlank, chkIfConditions});
  HintOnFocus("RANGE CHECKING", {FromRange});
  HintOnFocus("FUNCTIONS", {chkExtendedFunctions, ExtendedFunctions, chkIncrementNext,
                            chkIncrementStart, IncrementStart});
  for (QAbstractButton* range : std::initializer_list<QAbstractButton*>{
           chkContinue, chkAsktoContinue, chkEndConversion, chkRangeLog, chkRangeSkip}) {
    OnClick(range, [this] { SetHint("RANGE CHECKING"); });
  }
  On(ToRange, &QLineEdit::textChanged, [this] { SetHint("RANGE CHECKING"); });
  // A new page starts with its own topic, which gives way as soon as a control with another topic
  // gets the focus.
  On(tabPages, &QTabWidget::currentChanged,
     [this] { SetHint(kPageTopics[tabPages->currentIndex()]); });
}

namespace {

// The layout of a page that is hidden keeps the sizes its contents had when it last looked, since
// a hidden widget tells its layout of no change. This has every layout below look again.
void InvalidateLayouts(QWidget* widget) {
  for (QWidget* child : widget->findChildren<QWidget*>()) child->updateGeometry();
  widget->updateGeometry();
}

}  // namespace

// The hint labels keep the height of the longest hint at their width, so that a tab or a control
// that shows a longer hint never makes the window grow. The pages share one width, and a page that
// has not been shown yet is not laid out, so the label in view sets the height of all three.
void FieldDialog::ReserveHintRoom() {
  const std::vector<QLabel*> labels = {lblHints, lblFormattingHint, lblOtherHint};
  for (QLabel* label : labels) {
    // Without this the label's height would follow the text it shows.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The texts wrap, so their height depends on the width and is measured again whenever the
    // label is resized. The list of labels is copied into the handler because the local one ends
    // with this method.
    OnEvent(label, QEvent::Resize, [this, label, labels](QEvent&) {
      if (!tabPages->currentWidget()->isAncestorOf(label)) return false;
      // A label of its own does the measuring, so the visible one keeps its text. It needs the
      // same wrapping, font and margins to arrive at the same height.
      QLabel probe;
      probe.setWordWrap(true);
      probe.setFont(label->font());
      probe.setContentsMargins(label->contentsMargins());
      int most = 0;
      for (const Hint& hint : kHints) {
        // Built as SetHint builds it, with indent, closing and plain line breaks, so what is
        // measured is what will be shown.
        probe.setText(ui::ToQt(ReplaceAll(ShowHint(hint.topic), "\r\n", "\n")));
        // Hints that need 32, 64 and 48 pixels at this width give 64, which all three labels then
        // get.
        most = std::max(most, probe.heightForWidth(label->width()));
      }
      for (QLabel* each : labels) {
        // Also ends the chain of events: a new minimum may resize the label and bring this handler
        // back, which then finds the height already set.
        if (most == each->minimumHeight()) continue;
        each->setMinimumHeight(most);
        // A hidden page tells its layouts nothing of it by itself.
        InvalidateLayouts(tabPages);
      }
      return false;
    });
  }
}

// The topic is kept as a view in each handler, so it must refer to text that lasts as long as the
// controls. The callers pass literals.
void FieldDialog::HintOnFocus(std::string_view topic, std::initializer_list<QWidget*> controls) {
  for (QWidget* control : controls) {
    OnEvent(control, QEvent::FocusIn, [this, topic](QEvent&) {
      SetHint(topic);
      // False lets the control handle the focus event as usual.
      return false;
    });
  }
}

std::string FieldDialog::ShowHint(std::string_view topic) const {
  for (const Hint& hint : kHints) {
    if (hint.topic == topic) {
      // A closing that begins with a line break of its own, as that of "FUNCTIONS" does, gets no
      // second one.
      const std::string_view separator = hint.closing.starts_with("\r\n") ? "" : "\r\n";
      return fmt::format("{}{}{}{}", kHintIndent, hint.text, separator, hint.closing);
    }
  }
  // An unknown topic gives an empty text, and SetHint then blanks the label.
  return {};
}

void FieldDialog::SetHint(std::string_view topic) {
  QLabel* const labels[] = {lblHints, lblFormattingHint, lblOtherHint};
  // Writes to the label of the page in view; the other two keep the hint they had. The texts hold
  // "\r\n", which is turned into the single "\n" here.
  ui::SetText(labels[tabPages->currentIndex()], ReplaceAll(ShowHint(topic), "\r\n", "\n"));
}

void FieldDialog::Form_Load() {
  // The controls are filled first, so that they hold the field's values when Dialog::Form_Load
  // tells the host of the window.
  FieldPropertyActivate();
  Dialog::Form_Load();
  // A hidden page is polished, and its layouts learn of their contents' sizes, only when it is
  // first shown; it would then ask for more room.
  for (int index = 0; index < tabPages->count(); ++index) {
    QWidget* page = tabPages->widget(index);
    page->ensurePolished();
    InvalidateLayouts(page);
  }
}

void FieldDialog::FieldPropertyActivate() {
  const Hourglass hourglass(desk.user);
  OutlineRefresh(library_, draft_.row.setup_id, Side::kSource, *outFields);
  tabPages->setCurrentIndex(0);
  SetHint(kPageTopics[0]);
  ShowValueOptions();
  ShowFormatting();
  ShowOtherOptions();
  // Must follow ShowValueOptions: the functions offered depend on the text of the value box, and a
  // date or time function then replaces that text with its marker.
  ShowFunctions();
  ui::SetText(data_type, draft_.TypeName());
  ui::SetText(Field_size, std::to_string(draft_.row.field_size));
}

void FieldDialog::ShowValueOptions() {
  const FieldRow& row = draft_.row;
  const bool open = draft_.HasOpenExpression();
  // The lock is kept for the handlers that run later and have to decide whether the value box may
  // be opened again.
  expression_locked_ = !open;
  ui::SetText(lblFieldAlias, open ? "Calculated Field Name" : "Field Alias");
  ui::SetText(chkFieldExpression, row.calculated ? "Calculated field expression:" : "Field Name");
  ui::SetText(FieldAlias, row.field_alias);
  FieldAlias->setEnabled(open);
  lblOutline->setVisible(open);
  outFields->setEnabled(open);
  for (QRadioButton* option : {chkUserInputted, chkCommandLine, chkINISetting}) {
    option->setEnabled(open);
  }

  ui::SetText(FieldExpression, ShowExpression(library_, row));
  ui::SetText(UserInputted, row.user_inputted);
  ui::SetText(CommandLine, row.command_line);
  ui::SetText(INISetting, row.ini_setting);
  // The starting point; the loop below moves the check to a source that has text.
  chkFieldExpression->setChecked(true);
  bool all_empty = true;
  // The options exclude one another, so the last source chosen in this order keeps the check. If
  // INISetting and CommandLine both have text, chkCommandLine ends up checked. FieldExpression
  // comes last and wins over the others unless it is locked.
  for (const auto& [option, box] : {std::pair(chkINISetting, INISetting),
                                    {chkUserInputted, UserInputted},
                                    {chkCommandLine, CommandLine},
                                    {chkFieldExpression, FieldExpression}}) {
    const bool given = !ui::Text(box).empty();
    all_empty = all_empty && !given;
    // A locked expression has text to show but is not chosen by it, so its box stays disabled and
    // another source with text keeps the check.
    const bool chosen = given && (box != FieldExpression || !expression_locked_);
    if (chosen) option->setChecked(true);
    box->setEnabled(chosen);
  }
  // With no text in any of the four, one box must still accept input, even when the expression is
  // locked.
  if (all_empty) FieldExpression->setEnabled(true);
}

void FieldDialog::ShowFormatting() {
  const FieldRow& row = draft_.row;
  // ReadOptions holds the same pairs in the other direction, so a new option has to be added in
  // both places. Note that chkFirstNameFirst belongs to last_last_name and chkLastNameFirst to
  // last_first_name.
  for (const auto& [box, value] : {std::pair(chkTrimLeading, row.ltrim),
                                   {chkTrimTrailing, row.rtrim},
                                   {chkTrimLeadingZeros, row.remove_leading_zeros},
                                   {chkAddLeadingZeros, row.add_leading_zeros},
                                   {chkUpperCase, row.upper_case},
                                   {chkLowerCase, row.lower_case},
                                   {chkProperCase, row.proper_name},
                                   {chkRightJustify, row.right_justify},
                                   {chkLeftJustify, row.left_justify},
                                   {chkLastNameFirst, row.last_first_name},
                                   {chkFirstNameFirst, row.last_last_name},
                                   {chkSourceFourDigitYears, row.source_4_digit_year},
                                   {chkDestnFourDigitYears, row.destn_4_digit_year}}) {
    box->setChecked(value);
  }
  ui::SetText(StartPos, Digits(row.start_pos));
  ui::SetText(EndPos, Digits(row.end_pos));
  ui::SetText(Round, row.round);
  ui::SetText(SourceDateOrder, row.source_date_order);
  ui::SetText(SourceDateDelim, row.source_date_delim);
  ui::SetText(DestnDateOrder, row.destn_date_order);
  ui::SetText(DestnDateDelim, row.destn_date_delim);
}

void FieldDialog::ShowOtherOptions() {
  const FieldRow& row = draft_.row;
  // The condition_id carries three cases: empty means that the field is updated always, kIfBlank
  // that it is updated if blank, and anything else is the id of a set of rules.
  const bool has_set = !row.condition_id.empty() && row.condition_id != kIfBlank;
  if (has_set) conditions_id_ = row.condition_id;
  (has_set ? chkIfConditions : (row.condition_id.empty() ? chkAlways : chkIfBlank))
      ->setChecked(true);
  cmdConditions->setEnabled(has_set);
  ui::SetText(FromRange, row.from_range);
  ui::SetText(ToRange, row.to_range);
  (row.range_continue == "A" ? chkAsktoContinue
                             : (row.range_continue == "E" ? chkEndConversion : chkContinue))
      ->setChecked(true);
  chkRangeLog->setChecked(row.range_log);
  chkRangeSkip->setChecked(row.range_skip);
}

void FieldDialog::ShowFunctions() {
  const FieldRow& row = draft_.row;
  ui::SetItems(ExtendedFunctions, draft_.OfferedFunctions(desk.host, ui::Text(FieldExpression)));
  ui::SetText(IncrementStart, row.increment);
  IncrementStart->setEnabled(!row.increment.empty());
  // Written through the line edit, so that a function which is not among the offered items is
  // shown too.
  ExtendedFunctions->lineEdit()->setText(ui::ToQt(row.special_function));
  ExtendedFunctions->setEnabled(!row.special_function.empty());
  if (!row.increment.empty()) chkIncrementStart->setChecked(true);
  if (row.increment_next) chkIncrementNext->setChecked(true);
  // The function list is the default when the row uses none of the three options. It also wins
  // over an increment stored beside a special function, because it is checked last.
  if (!row.special_function.empty() || (row.increment.empty() && !row.increment_next)) {
    chkExtendedFunctions->setChecked(true);
    ExtendedFunctions->setEnabled(true);
  }
  ShowDateOrTimeFunction();
}

void FieldDialog::ChooseValueSource(QRadioButton* chosen) {
  for (const auto& [option, box] : {std::pair(chkFieldExpression, FieldExpression),
                                    {chkUserInputted, UserInputted},
                                    {chkCommandLine, CommandLine},
                                    {chkINISetting, INISetting}}) {
    const bool is_chosen = option == chosen;
    // The boxes not chosen must be emptied, because ReadOptions stores the text of the other
    // sources whichever option is checked.
    if (!is_chosen) box->clear();
    box->setEnabled(is_chosen);
    option->setChecked(is_chosen);
  }
}

void FieldDialog::EnableValueOptions(bool enabled) {
  FieldExpression->setEnabled(enabled);
  for (QRadioButton* option :
       {chkFieldExpression, chkUserInputted, chkCommandLine, chkINISetting}) {
    // With enabled false all four options go off. With true, chkFieldExpression comes back in any
    // case, the other three only for a calculated field or an expression that is not locked.
    option->setEnabled(
        enabled && (option == chkFieldExpression || !expression_locked_ || draft_.row.calculated));
  }
}

void FieldDialog::ChooseExtendedFunctions() {
  IncrementStart->clear();
  IncrementStart->setEnabled(false);
  ExtendedFunctions->setEnabled(true);
  // A disabled value box may still show the text of an increment, which ClearFunctionOptions takes
  // out while it opens the box again.
  if (!FieldExpression->isEnabled()) ClearFunctionOptions();
}

void FieldDialog::ChooseIncrementNext() {
  IncrementStart->clear();
  IncrementStart->setEnabled(false);
  ExtendedFunctions->lineEdit()->clear();
  ExtendedFunctions->setEnabled(false);
  ClearFunctionOptions();
  // Must follow ClearFunctionOptions, which may just have emptied the box of an increment. An
  // expression that is left there is kept, and the marker is not written over it.
  if (ui::Text(FieldExpression).empty()) ui::SetText(FieldExpression, kIncrementNextMarker);
}

void FieldDialog::ChooseIncrementStart() {
  if (!draft_.row.calculated) {
    // The click has already checked the option, so it is taken back and the choice returns to the
    // function list before the message appears.
    Check(chkIncrementStart, false);
    chkExtendedFunctions->setChecked(true);
    return desk.user.ShowMessage("Sorry, you must create a calculated field to use this function.");
  }
  IncrementStart->setEnabled(true);
  ExtendedFunctions->lineEdit()->clear();
  ExtendedFunctions->setEnabled(false);
  ui::SetText(FieldExpression, fmt::format("{{Increment(\"{}\")}}", ui::Text(IncrementStart)));
  // The value box now follows IncrementStart, so typing in it or choosing another source is shut
  // off until ClearFunctionOptions opens them again.
  EnableValueOptions(false);
  chkFieldExpression->setChecked(true);
  for (QLineEdit* box : {UserInputted, CommandLine, INISetting}) box->clear();
  IncrementStart->setFocus();
}

void FieldDialog::ShowIncrementStart() {
  // Runs after each edit, so the value box follows the typing. In the format a doubled brace
  // stands for a single one: the text 000 gives {Increment(000)}.
  ui::SetText(FieldExpression, fmt::format("{{Increment({})}}", ui::Text(IncrementStart)));
  EnableValueOptions(false);
}

// Gives the value box back when a function option is dropped. It works out the lock anew, enables
// the value options, removes the text of an increment or of a date or time function no longer
// named in the list, and makes the field expression the source again, which empties the other
// three boxes.
void FieldDialog::ClearFunctionOptions() {
  expression_locked_ = !draft_.HasOpenExpression() && !draft_.row.calculated;
  EnableValueOptions(true);
  if (StartsWithNoCase(ui::Text(FieldExpression), "{INCREMENT(")) FieldExpression->clear();
  if (!IsDateOrTimeFunction(ui::Text(ExtendedFunctions))) ForgetDateOrTimeFunction();
  ChooseValueSource(chkFieldExpression);
}

void FieldDialog::ShowDateOrTimeFunction() {
  const std::string function = ui::Text(ExtendedFunctions);
  // Any other function leaves the value to the field's own source, so the marker of an earlier
  // date or time function has to go.
  if (!IsDateOrTimeFunction(function)) return ForgetDateOrTimeFunction();
  ChooseValueSource(chkFieldExpression);
  // The outer braces are doubled for the format, so a function X is shown as {X}.
  ui::SetText(FieldExpression, fmt::format("{{{}}}", function));
  // Must follow ChooseValueSource, which enables the box of the source it is given.
  FieldExpression->setEnabled(false);
}

// The value box shows the field's own source again.
void FieldDialog::ForgetDateOrTimeFunction() {
  const std::string shown = ui::Text(FieldExpression);
  // Looks at the text between the braces: "{X}" has three characters, so one character is taken
  // from position 1 and "X" is tested.
  const bool shows_function = shown.starts_with('{') && shown.ends_with('}') &&
                              IsDateOrTimeFunction(Mid(shown, 1, Length(shown) - 2));
  // Any other text is an expression or a field name and is left as it is.
  if (!shows_function) return;
  // A calculated field has no column to go back to and gets an empty box. A physical one is shown
  // from the row, whose field_name stays untouched while a function is in use.
  ui::SetText(FieldExpression,
              draft_.row.calculated ? std::string() : ShowExpression(library_, draft_.row));
  FieldExpression->setEnabled(!expression_locked_);
}

void FieldDialog::ChooseUpdate(QRadioButton* option) {
  // Unlike the formatting options, the condition is written to the row at once and not by
  // ReadOptions.
  if (option == chkAlways) draft_.row.condition_id.clear();
  if (option == chkIfBlank) draft_.row.condition_id = kIfBlank;
  // Without a set of rules the row keeps the condition it had; the option then does no more than
  // enable cmdConditions, where a set can be made.
  if (option == chkIfConditions && !conditions_id_.empty()) {
    // The id is remembered apart from the row, so going to another option and back finds the same
    // set again.
    draft_.row.condition_id = conditions_id_;
  }
  cmdConditions->setEnabled(option == chkIfConditions);
}

void FieldDialog::EditFieldConditions() {
  // The answer is the old id after a failure and an empty one when the set has no rules, so it can
  // be taken over without a further check.
  conditions_id_ = EditConditions(
      desk, library_,
      {.setup_id = draft_.row.setup_id,
       .condition_id = conditions_id_,
       .caption = "Field Update Conditions",
       .instructions =
           "You may insert, modify, and delete conditions or rules that define whether the "
           "field on the field properties screen will be transferred to its linked "
           "destination during a transfer.  The condition(s) specified will be evaluated for "
           "every record in the source table."});
  draft_.TakeConditions(conditions_id_);
  // With no rules left there is nothing to test, so the choice falls back to chkAlways.
  if (conditions_id_.empty()) {
    chkAlways->setChecked(true);
    cmdConditions->setEnabled(false);
  } else {
    chkIfConditions->setChecked(true);
  }
}

void FieldDialog::InsertField() {
  // While a function or another source holds the value, the box is disabled and takes no field
  // from the outline.
  if (!FieldExpression->isEnabled()) return;
  const std::optional<ui::Outline::Entry> entry = outFields->Selected();
  if (!entry) return;
  if (entry->is_branch()) {
    return desk.user.ShowMessage("Please select a field to use.  You selected a table!",
                                 Icon::kExclamation);
  }
  std::string expression = ui::Text(FieldExpression);
  // Fields are joined with a plus sign: "Orders->Total" in the box and the field Name of the table
  // Customers give "Orders->Total + Customers->Name". An empty box gets "Customers->Name" alone.
  if (!expression.empty()) expression += " + ";
  ui::SetText(FieldExpression,
              fmt::format("{}{}->{}", expression, entry->branch_text, entry->text));
}

// True when the function box is acceptable; otherwise the user has been told.
bool FieldDialog::ValidFunction() {
  // The function list can also lose the focus because the dialog is being hidden, when there is
  // nothing left to refuse.
  if (!isVisible()) return true;
  const std::string function = ui::Text(ExtendedFunctions);
  if (IsDateOrTimeFunction(function)) ShowDateOrTimeFunction();
  const std::optional<Refusal> refusal = draft_.CheckFunction(desk.host, function);
  if (refusal) Refuse(*refusal, Page::kOther, ExtendedFunctions);
  return !refusal;
}

// Sends the user to the place that needs a change. The page is brought up before the focus is set,
// since a control on a hidden page cannot take it at once. An empty message moves there without a
// box.
void FieldDialog::Refuse(const Refusal& refusal, Page page, QWidget* control) {
  if (!refusal.message.empty()) desk.user.ShowMessage(refusal.message, refusal.icon, refusal.title);
  tabPages->setCurrentIndex(static_cast<int>(page));
  control->setFocus();
}

void FieldDialog::ReadOptions() {
  FieldRow& row = draft_.row;
  // A pointer to member names the flag to be written, since a pair of plain values would hold
  // copies and leave the row unchanged.
  for (const auto& [member, box] : {std::pair(&FieldRow::ltrim, chkTrimLeading),
                                    {&FieldRow::rtrim, chkTrimTrailing},
                                    {&FieldRow::remove_leading_zeros, chkTrimLeadingZeros},
                                    {&FieldRow::add_leading_zeros, chkAddLeadingZeros},
                                    {&FieldRow::upper_case, chkUpperCase},
                                    {&FieldRow::lower_case, chkLowerCase},
                                    {&FieldRow::proper_name, chkProperCase},
                                    {&FieldRow::right_justify, chkRightJustify},
                                    {&FieldRow::left_justify, chkLeftJustify},
                                    {&FieldRow::last_first_name, chkLastNameFirst},
                                    {&FieldRow::last_last_name, chkFirstNameFirst},
                                    {&FieldRow::source_4_digit_year, chkSourceFourDigitYears},
                                    {&FieldRow::destn_4_digit_year, chkDestnFourDigitYears},
                                    {&FieldRow::range_log, chkRangeLog},
                                    {&FieldRow::range_skip, chkRangeSkip}}) {
    row.*member = box->isChecked();
  }
  row.start_pos = IntVal(ui::Text(StartPos));
  row.end_pos = IntVal(ui::Text(EndPos));
  row.round = ui::Text(Round);
  row.source_date_order = ui::Text(SourceDateOrder);
  row.source_date_delim = ui::Text(SourceDateDelim);
  row.destn_date_order = ui::Text(DestnDateOrder);
  row.destn_date_delim = ui::Text(DestnDateDelim);
  row.from_range = ui::Text(FromRange);
  row.to_range = ui::Text(ToRange);
  row.range_continue = RangeAnswer(chkAsktoContinue, chkEndConversion);
  row.user_inputted = ui::Text(UserInputted);
  row.command_line = ui::Text(CommandLine);
  row.ini_setting = ui::Text(INISetting);
  // Each of the three function settings is stored only for its checked option, so text left in the
  // box of another one is dropped.
  row.increment = chkIncrementStart->isChecked() ? ui::Text(IncrementStart) : std::string();
  row.increment_next = chkIncrementNext->isChecked();
  row.special_function = chkExtendedFunctions->isChecked() ? ui::Text(ExtendedFunctions) : "";
}

// The value box's text into the row; false after a message.
bool FieldDialog::GetFieldExpr() {
  const std::string shown = ui::Text(FieldExpression);
  // Text in the value box outranks the other three sources, whichever option was checked before.
  if (!shown.empty()) chkFieldExpression->setChecked(true);
  // With another source chosen, or with chkIncrementNext and an empty box, the field has no
  // expression of its own; that is a valid state and gives no message.
  if (!chkFieldExpression->isChecked() || (shown.empty() && chkIncrementNext->isChecked())) {
    draft_.row.field_name.clear();
    return true;
  }
  if (shown.empty()) {
    Refuse({"Please enter a field expression."}, Page::kBasic, FieldExpression);
    return false;
  }
  if (IsDateOrTimeFunction(draft_.row.special_function)) {
    // The function gives the value. A calculated field stores the marker as it is shown; a
    // physical one keeps the name of its column, which another function may need again.
    ShowDateOrTimeFunction();
    if (draft_.row.calculated) draft_.row.field_name = ui::Text(FieldExpression);
    return true;
  }
  const std::optional<Refusal> refusal = draft_.TakeExpression(ui::Text(FieldExpression));
  if (refusal) Refuse(*refusal, Page::kBasic, FieldExpression);
  return !refusal;
}

void FieldDialog::Ok() {
  // Comes before ReadOptions, so a function that is refused does not get into the row.
  if (!ValidFunction()) return;
  // The row must be filled before the steps below: CheckDateOrders judges what the draft holds,
  // and GetFieldExpr looks at its special_function. After a refusal the values stay in the draft,
  // and the next Ok writes them again.
  ReadOptions();
  if (const std::optional<Refusal> refusal = draft_.CheckDateOrders()) {
    // The focus goes to the list that still lacks an order: with "MDY" for the source and "<None>"
    // for the destination that is DestnDateOrder.
    const bool lacks_destination = IsDateOrder(draft_.row.source_date_order);
    return Refuse(*refusal, Page::kFormatting,
                  lacks_destination ? DestnDateOrder : SourceDateOrder);
  }
  if (chkIncrementStart->isChecked() && IncrementStart->isEnabled() &&
      ui::Text(IncrementStart).empty()) {
    return Refuse({"Please specify a string to start incrementing from such as: '000000'"},
                  Page::kOther, IncrementStart);
  }
  if (chkFieldExpression->isChecked() && ui::Text(FieldExpression).empty()) {
    // The caption of the option completes the sentence, as in "Please specify a Field Name."
    return Refuse({fmt::format("Please specify a {}.", ui::Text(chkFieldExpression))}, Page::kBasic,
                  FieldExpression);
  }
  if (const std::optional<Refusal> refusal = draft_.TakeAlias(ui::Text(FieldAlias))) {
    return Refuse(*refusal, Page::kBasic, FieldAlias);
  }
  // The box shows the alias as the draft has taken it, also when GetFieldExpr refuses next and the
  // dialog stays open.
  ui::SetText(FieldAlias, draft_.row.field_alias);
  if (!GetFieldExpr()) return;
  {
    // The inner block ends the hourglass before the dialog is hidden.
    const Hourglass hourglass(desk.user);
    draft_.Save();
  }
  tabPages->setCurrentIndex(0);
  Dialog::Ok();
}

// Whatever else was changed lives in the draft alone.
void FieldDialog::Cancel() {
  // A failure while discarding is dealt with inside Attempt, so the lines below still run and the
  // dialog closes.
  desk.services.Attempt("FieldPropertiesCancelIt", [this] { draft_.Discard(); });
  tabPages->setCurrentIndex(0);
  Dialog::Cancel();
}

}  // namespace qv
