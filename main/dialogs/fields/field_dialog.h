// The window of the Field Properties dialog: where a source field's value comes from, how it is
// formatted, when it updates its destination, its range and its function. The rules are those of
// FieldDraft; this window shows them.

#pragma once

#include <string>
#include <string_view>

#include <QTabWidget>

#include "main/dialogs/dialog.h"
#include "main/tables/rules/field_draft.h"
#include "platform/forms/controls.h"
#include "platform/forms/outline.h"

namespace qv {

class Library;

// OK saves the draft; Cancel discards the condition sets that were made meanwhile.
class FieldDialog : public Dialog {
 public:
  // The library and the draft are kept as references, so both must outlive the dialog.
  FieldDialog(Desk& desk, Library& library, FieldDraft& draft);

 private:
  // Goes with Refuse(), where it tells which tab holds the control at fault.
  enum class Page { kBasic, kFormatting, kOther };

  void Arrange();
  QWidget* BasicPage();
  QWidget* FormattingPage();
  QWidget* OtherPage();
  void ConnectValueOptions();
  void ConnectFunctionOptions();
  void ConnectUpdateOptions();
  void ConnectOutline();
  void ConnectHints();

  // Private here, yet Dialog still reaches this and the other overrides through virtual dispatch.
  void Form_Load() override;
  // Uses tabPages, which starts out null, so the tab widget must be made before the window is
  // first activated. Focus lands on the tab bar, where the arrow keys change page.
  void Form_Activate() override { tabPages->setFocus(); }
  void FieldPropertyActivate();
  void ShowValueOptions();
  void ShowFormatting();
  void ShowOtherOptions();
  void ShowFunctions();

  // The options of where the value comes from exclude each other, and so do their boxes.
  void ChooseValueSource(QRadioButton* option);
  void EnableValueOptions(bool enabled);
  void ChooseExtendedFunctions();
  void ChooseIncrementNext();
  void ChooseIncrementStart();
  void ShowIncrementStart();
  void ClearFunctionOptions();
  void ShowDateOrTimeFunction();
  void ForgetDateOrTimeFunction();
  // Takes the option itself, so one method can serve Always, If blank and If conditions.
  void ChooseUpdate(QRadioButton* option);
  void EditFieldConditions();
  void InsertField();
  bool EndsDragOnExpression(const QPoint& global);

  bool ValidFunction();
  void ReadOptions();
  bool GetFieldExpr();
  // The page comes with the control because a refused box may sit on a tab that is not showing,
  // where the user could not see it.
  void Refuse(const Refusal& refusal, Page page, QWidget* control);
  void Ok() override;
  void Cancel() override;

  std::string ShowHint(std::string_view topic) const;
  void SetHint(std::string_view topic);
  void ReserveHintRoom();
  // The array behind the initializer list lasts only for the call, so the controls must be gone
  // through before it returns. The topic is a view, and focus comes later, so its text must be a
  // literal or be copied.
  void HintOnFocus(std::string_view topic, std::initializer_list<QWidget*> controls);

  Library& library_;
  FieldDraft& draft_;
  bool expression_locked_ = false;  // the value box shows a physical field or an increment
  std::string conditions_id_;       // of the field's condition set, while it has one
  bool dragging_from_outline_ = false;

  // Basic settings.
  QLabel* lblFieldAlias = ui::Label("lblFieldAlias", "Field Alias");
  QLineEdit* FieldAlias = ui::TextBox("FieldAlias", 64);
  // The options are radio buttons in spite of their chk prefix. Qt by default makes radio buttons
  // under one parent exclude each other, so moving one to another parent changes what it clears.
  QRadioButton* chkFieldExpression = ui::Option("chkFieldExpression", "Field Name");
  QLineEdit* FieldExpression = ui::TextBox("FieldExpression", 255);
  QRadioButton* chkUserInputted =
      ui::Option("chkUserInputted", "User Inputted.  Enter question to ask:");
  QLineEdit* UserInputted = ui::TextBox("UserInputted", 255);
  QRadioButton* chkCommandLine = ui::Option("chkCommandLine", "Command line:");
  QLineEdit* CommandLine = ui::TextBox("CommandLine", 255);
  QRadioButton* chkINISetting = ui::Option("chkINISetting", "INI file setting ");
  QLineEdit* INISetting = ui::TextBox("INISetting", 255);
  QLabel* lblOutline = ui::Label("lblOutline", "Double click on or more fields to select:");
  // Created without a parent, so it is deleted with the window only once it has been placed in it.
  ui::Outline* outFields = new ui::Outline("Outline1");
  QLabel* data_type = ui::Label("data_type");
  QLabel* Field_size = ui::Label("Field_size");
  QLabel* lblHints = ui::Paragraph("lblHints");

  // Formatting.
  QCheckBox* chkTrimLeading = ui::CheckBox("Check3D1", "Trim Leading Spaces");
  // The names given to these boxes do not follow the members: Check3D10 and Check3D11 are the
  // range boxes further down, and Check3D14 comes right after Check3D9. Search for both spellings
  // before renaming one.
  QCheckBox* chkTrimTrailing = ui::CheckBox("Check3D2", "Trim Trailing Spaces");
  QCheckBox* chkTrimLeadingZeros = ui::CheckBox("Check3D3", "Trim Leading Zeros");
  QCheckBox* chkAddLeadingZeros = ui::CheckBox("Check3D4", "Add Leading Zeros");
  // Check boxes do not clear each other in Qt as radio buttons do, so their type alone does not
  // keep Uppercase, Lowercase and Propercase apart.
  QCheckBox* chkUpperCase = ui::CheckBox("Check3D5", "Uppercase");
  QCheckBox* chkLowerCase = ui::CheckBox("Check3D6", "Lowercase");
  QCheckBox* chkProperCase = ui::CheckBox("Check3D7", "Propercase");
  QCheckBox* chkRightJustify = ui::CheckBox("Check3D8", "Right Justify");
  QCheckBox* chkLeftJustify = ui::CheckBox("Check3D9", "Left Justify");
  QCheckBox* chkLastNameFirst = ui::CheckBox("Check3D14", "Last Name First");
  QCheckBox* chkFirstNameFirst = ui::CheckBox("Check3D15", "First Name First");
  // Both positions are held as text, so a blank box stays distinct from 0 until it is converted.
  QLineEdit* StartPos = ui::TextBox("StartPos", 9);
  QLineEdit* EndPos = ui::TextBox("EndPos", 9);
  QLineEdit* Round = ui::TextBox("Round", 2);
  QComboBox* SourceDateOrder = ui::DropDown("SourceDateOrder");
  QComboBox* SourceDateDelim = ui::ComboBox("SourceDateDelim", {"/", "-", "."});
  QCheckBox* chkSourceFourDigitYears = ui::CheckBox("Check3D16", "Four Digit Years");
  // A second set of date controls, so that a date can be read in one form and written in another,
  // for instance with "-" in the source and "/" in the destination.
  QComboBox* DestnDateOrder = ui::DropDown("DestnDateOrder");
  QComboBox* DestnDateDelim = ui::ComboBox("DestnDateDelim", {"/", "-", "."});
  QCheckBox* chkDestnFourDigitYears = ui::CheckBox("Check3D17", "Four Digit Years");
  QLabel* lblFormattingHint = ui::Paragraph("lblHint2");

  // Other options.
  QRadioButton* chkAlways = ui::Option("chkAlways", "Always");
  QRadioButton* chkIfBlank = ui::Option("chkIfBlank", "If destination field is blank");
  QRadioButton* chkIfConditions = ui::Option("chkIfConditions", "If certain conditions are met...");
  QPushButton* cmdConditions = ui::Button("cmdConditions", "Conditions...");
  QLineEdit* FromRange = ui::TextBox("FromRange", 255);
  QLineEdit* ToRange = ui::TextBox("ToRange", 255);
  // This page has three sets of radio buttons: when to update, what to do about the range, and the
  // function. Each needs its own parent or button group, or choosing Continue would clear Always.
  QRadioButton* chkContinue = ui::Option("chkContinue", "Continue");
  QRadioButton* chkAsktoContinue = ui::Option("chkAsktoContinue", "Ask to continue");
  QRadioButton* chkEndConversion = ui::Option("chkEndConversion", "End Transfer");
  // Logging and skipping are check boxes, so they combine freely with the three options above: 3
  // actions times 4 settings of the two boxes gives 12 outcomes.
  QCheckBox* chkRangeLog = ui::CheckBox("Check3D10", "Log error");
  QCheckBox* chkRangeSkip = ui::CheckBox("Check3D11", "Skip record");
  QRadioButton* chkExtendedFunctions = ui::Option("chkExtendedFunctions", "Extended Functions:");
  QComboBox* ExtendedFunctions = ui::ComboBox("ExtendedFunctions");
  QRadioButton* chkIncrementNext =
      ui::Option("chkIncrementNext", "Increment to Next available ID:");
  QRadioButton* chkIncrementStart = ui::Option("chkIncrementStart", "Increment ID starting with:");
  QLineEdit* IncrementStart = ui::TextBox("IncrementStart", 64);
  QLabel* lblOtherHint = ui::Paragraph("lblHints3");

  // Unlike the other controls, this one is not made at its declaration.
  QTabWidget* tabPages = nullptr;
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
