/*
 * Answers Qt's events for the whole application with help texts. A tooltip event is matched
 * against a table by the form's name, the control's name and sometimes a caption, and the first
 * row that fits supplies the text. Enter and leave events of buttons drive the status line
 * instead, from the tt[...] item of the button's tag. Both kinds of text have the library's own
 * word for a setup put in just before they are shown.
 */
#include "main/editor/tool_tips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>

#include "main/common/tag.h"
#include "platform/forms/controls.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Some tips hold only while a caption says so: that of a control, or with no name the window's.
struct While {
  std::string_view control;
  // Compared in two ways by Holds: a window's caption must start with this, case included, while a
  // control's text need only contain it, in either case.
  std::string_view reads;
};

// One row of the table. The views refer to string literals, which is what lets the table be
// constexpr and live as long as the program.
struct Tip {
  std::string_view window;  // empty for any
  std::string_view control;
  // May hold {alias} and {application}, which TipFor replaces. Other words in braces would be
  // shown as they stand.
  std::string_view text;
  // A row may leave this out. Both views are then empty, and since every caption starts with an
  // empty text, the row holds without condition.
  While condition;
};

// For controls that serve source and destination tables alike: the caption of the window they are
// in tells which tip applies.
constexpr While kDestination = {"", "Destination Table"};
// Looks at another control than the one the tip is for: Label5 in the same window has to contain
// the word.
constexpr While kCalculated = {"Label5", "Calculated"};
// These must agree with the names the forms report, though not in case, or the rows that use them
// never apply.
constexpr std::string_view kOpenDialog = "qvSetUpDlg";
constexpr std::string_view kMapping = "qvSetup";
constexpr std::string_view kStructure = "qvTblStructure";
constexpr std::string_view kProperties = "qvFieldProperties";
constexpr std::string_view kRelation = "qvTblRelationships";

constexpr std::string_view kBrowseTip =
    "Allows you to browse the data in the currently selected table.\r"
    "In some cases you may also add, edit, and delete records.";
// This and the next two each serve a pair of controls, the entry and its check box, so that both
// give the same help.
constexpr std::string_view kCommandLineTip =
    "You may optionally retrieve a value from a command line parameter.";
constexpr std::string_view kIniSettingTip =
    "You may optionally retrieve a value from an ini file setting.";
constexpr std::string_view kUserInputTip =
    "You may optionally retrieve a value that is inputted\rwhen the transfer starts.";

// The first that fits is shown.
// clang-format off
constexpr Tip kTips[] = {
    {"", "cmdBrowse", kBrowseTip},
    {"", "cmdBrowse2", kBrowseTip},

    {kOpenDialog, "cmdLibrary",
     "Opens a different {alias} LIBRARY file used to store a group\r"
     "of saved {alias} specifications."},
    {kOpenDialog, "cmdNewLibrary",
     "Creates a new library file in order\r to save or group {alias}s under."},
    {kOpenDialog, "cmdDelete", "Deletes the selected {alias}."},

    {kMapping, "cmdNew", "Inserts a new source table or field depending on what\ris highlighted."},
    {kMapping, "cmdModify", "Modifies the highlighted source table or field."},
    {kMapping, "cmdRemove", "Deletes the highlighted table or calculated field."},
    {kMapping, "cmdNew2",
     "Inserts a new destination table or field depending\ron what is highlighted."},
    {kMapping, "cmdModify2", "Modifies the highlighted destination table or field."},
    {kMapping, "cmdRemove2", "Deletes the highlighted destination table."},
    {kMapping, "cmdRun", "Loads the screen that starts the Import.", {"cmdRun", "Im&port..."}},
    {kMapping, "cmdRun", "Loads the screen that starts the Export."},
    {kMapping, "cmdLink",
     "Links or maps the highlighted fields. This may also be\raccomplished using drag & drop."},

    {kStructure, "txtImpliedDecimal",
     "If decimal point is implied for numeric fields,\r"
     "enter the number of decimal places where decimal is assumed to be."},
    {kStructure, "cmdPath", "Changes path to database file or directory."},
    {kStructure, "cmdFilter",
     "Specifies a query or filter to apply to the source data\rthat will be transferred."},
    {kStructure, "cmdHelp1", "Defines the primary index for Paradox destination files.",
     {"cmdHelp1", "&Primary Index"}},
    {kStructure, "cmdOptions", "Additional dictionary settings.", {"", "Dictionary Table"}},
    {kStructure, "cmdOptions", "Additional transfer options."},
    {kStructure, "chkFirstRow",
     "Designates whether blank rows and columns\rshould be ignored when transferring the data.",
     {"chkFirstRow", "blank"}},
    {kStructure, "chkFirstRow",
     "Designates whether field names should be included in the first\r"
     "row of the destination (output) file.", kDestination},
    {kStructure, "chkFirstRow",
     "Designates whether source file contains the field names in the first\rrow of data."},
    {kStructure, "cmbDelimiter",
     "Delimiting character which separates each field or column of data in the text file."},
    {kStructure, "cmbSurround",
     "Designates whether a surrounding character around each field should be\r"
     "generated for non-numeric values."},
    {kStructure, "cmbDateFormat",
     "Specifies the format to use in date fields for the destination (output) text file.",
     kDestination},
    {kStructure, "cmbDateFormat",
     "Specifies the date format used in the source (input) text file.\r"
     "Make sure this is set properly."},
    {kStructure, "cmbDateDelimiter",
     "Specifies the date delimiter to use in date fields for the destination (output) text file.",
     kDestination},
    {kStructure, "cmbDateDelimiter",
     "Specifies the date delimiter used in the source (input) text file.\r"
     "Make sure this is set properly."},
    {kStructure, "cmbFormat", "Specifies the FORMAT of the destination (output) text file.",
     kDestination},
    {kStructure, "cmbFormat",
     "Specifies the FORMAT of the source text file.\r"
     "{application} will try and guess proper format. Browse data to see if it looks correct."},
    {kStructure, "chkPrimarySource",
     "Designates the PRIMARY source (input) table for this {alias}."},

    {kProperties, "Outline1",
     "Optionally include one or more field names in a calculated field expression.", kCalculated},
    {kProperties, "Outline1",
     "Optionally include one or more field names in a calculated field expression.\r"
     "To create a calculated field, you must select Insert Calculated Field from the main menu."},
    {kProperties, "FieldExpression",
     "Enter a valid calculated expression such as a Literal value\r"
     "surrounded by quotes or a valid TableName->FieldName.", kCalculated},
    {kProperties, "FieldExpression", "Displays the selected physical field in the table."},
    {kProperties, "CommandLine", kCommandLineTip},
    {kProperties, "chkCommandLine", kCommandLineTip},
    {kProperties, "IniSetting", kIniSettingTip},
    {kProperties, "chkIniSetting", kIniSettingTip},
    {kProperties, "UserInputted", kUserInputTip},
    {kProperties, "chkUserInputted", kUserInputTip},
    {kProperties, "ExtendedFunctions",
     "Applies a function such as parse last name, parse city, etc.\r"
     "to the selected field expression on the Basic Settings screen. "},

    {kRelation, "List1", "Lists linking source fields when doing a MERGE import."},
    {kRelation, "List2", "Lists fields that make up the linking index in a MERGE import."},
    {kRelation, "cmdConditions", "Transfer or look up records based on specified conditions."},
};
// clang-format on

const ui::Form* FormOf(const QWidget* control) {
  while (control && !dynamic_cast<const ui::Form*>(control)) control = control->parentWidget();
  // The loop ends either at null or at a widget that dynamic_cast has just shown to be a form, so
  // the static cast needs no second check.
  return static_cast<const ui::Form*>(control);
}

// Tells whether a row applies to the window as it reads at this moment. Nothing is cached, so a
// caption that changes while the window is open changes the tip the next time it is asked for.
bool Holds(const While& condition, const ui::Form& window) {
  if (condition.control.empty()) return window.caption().starts_with(condition.reads);
  // findChild searches all levels below the window and compares the object name exactly, case
  // included, unlike the names that TipFor compares. If there is no such control the condition is
  // false, and the search moves on to later rows.
  const auto* control = window.findChild<QWidget*>(ui::ToQt(condition.control));
  return control && ContainsNoCase(ui::Text(control), condition.reads);
}

// Finds the text for a control by its object name and the form around it. It is empty for a
// control outside any form or without a fitting row.
std::string TipFor(const Settings& settings, const QWidget& control) {
  const ui::Form* window = FormOf(&control);
  if (!window) return "";
  const std::string name = ui::FromQt(control.objectName());
  // The order of the rows decides, so one with a condition must stand before the plain row for the
  // same control. For cmdRun, the import tip is taken while the button's text contains
  // "Im&port..."; otherwise that row is passed over and the next gives the export tip. With the
  // two swapped, the export tip would always win.
  for (const Tip& tip : kTips) {
    if (!tip.window.empty() && !EqualsNoCase(tip.window, window->name())) continue;
    if (!EqualsNoCase(tip.control, name) || !Holds(tip.condition, *window)) continue;
    // With an alias of "Map", "Deletes the selected {alias}." becomes "Deletes the selected Map."
    // The alias goes in first, and the table itself isn't changed.
    return ReplaceAll(ReplaceAll(tip.text, "{alias}", settings.gSetupAlias), "{application}",
                      settings.gAppName);
  }
  return "";
}

}  // namespace

// A filter on the application object sees the events of its objects before they do, so windows
// opened later need no registration. Qt drops the filter when this object is destroyed.
ToolTips::ToolTips(Desk& desk) : desk_(desk) { qApp->installEventFilter(this); }

// True ends the event here; false lets it go on to the object it was meant for.
bool ToolTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    // Only buttons whose tag has a tt[ item touch the status line, so crossing other widgets
    // leaves the present text alone.
    if (!qobject_cast<QAbstractButton*>(watched) || !HasFlag(ui::Tag(watched), "tt[")) return false;
    // Leaving passes an empty tag, which ShowStatusHelp turns into "Ready". The function then goes
    // on to answer false, as the button needs these events itself to draw its hover state.
    ShowStatusHelp(desk_, event->type() == QEvent::Enter ? ui::Tag(watched) : "");
  }
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;

  auto* control = static_cast<QWidget*>(watched);
  // With tips turned off, the event is swallowed for direct children of a toolbar, whose own tips
  // Qt would otherwise show. For other widgets it takes its normal course.
  if (!enabled_) return qobject_cast<QToolBar*>(control->parentWidget()) != nullptr;
  const std::string tip = TipFor(desk_.settings, *control);
  // Qt offers a tooltip event that a widget ignores to the parent next, and this filter sees that
  // too. So the pointer may be on an unnamed inner part of a control, such as the viewport of a
  // list, and the tip is still found under the control's name.
  if (tip.empty()) return false;
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ui::Shown(tip), control);
  // Keeps Qt from handling the event as well, which could replace this tip with the widget's own.
  return true;
}

void ShowStatusHelp(Desk& desk, std::string_view tag) {
  const Settings& settings = desk.settings;
  // The word is replaced in any case. With the alias "Map" and the directions "I", tt[Run the
  // import or export setup] reads "Run the import Map".
  std::string text = ReplaceAllNoCase(GetTag2(tag, "tt"), "setup", settings.gSetupAlias);
  // A library with a single direction gets only the word for it. With any value but "I" or "E" the
  // phrase stays whole. This match does heed case.
  if (settings.gDictDirections == "I") text = ReplaceAll(text, "import or export", "import");
  if (settings.gDictDirections == "E") text = ReplaceAll(text, "import or export", "export");
  desk.frame().SetStatusLine(text.empty() ? "Ready" : text);
}

}  // namespace qv
