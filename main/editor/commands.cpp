/*
 * Defines the editor's menus and toolbar as constant tables, which MenuItems and ToolbarItems hand
 * out. Each Command pairs a name with a function that takes the Editor. Functions that need an
 * open setup are wrapped by OnSetup or OnActiveList, which find the mapping window and do nothing
 * without one. Commands that appear in more than one place are constants, so a menu item and its
 * toolbar button run the same code.
 */
#include "main/editor/commands.h"

#include "main/common/ini.h"
#include "main/dialogs/browse.h"
#include "main/dialogs/lists.h"
#include "main/editor/editor.h"
#include "main/editor/field_clipboard.h"
#include "main/editor/items.h"
#include "main/editor/linking.h"
#include "main/editor/mapping_window.h"
#include "main/editor/new_setup.h"
#include "main/editor/running.h"
#include "main/editor/saved_setups.h"
#include "main/editor/toolbar_icons.h"
#include "main/editor/upkeep.h"

namespace qv {
namespace {

// The help context behind the Search for Help item.
constexpr int kSearchHelp = 261;

// A host may enable such a command while no setup is open.
template <auto command>
void OnSetup(Editor& editor) {
  // gSetupForm gives null when no setup is open, and the command is then passed over. The command
  // is a template argument, so each use is a function of its own without captured state, which a
  // constexpr Command can hold.
  if (MappingWindow* window = editor.gSetupForm()) command(*window);
}

template <auto command, ItemKind kind>
void OnActiveList(Editor& editor) {
  // The kind is fixed in the menu table, but the side is read at the moment of the call. Thus
  // Table Properties acts on the source or the destination list, whichever is active then.
  if (MappingWindow* window = editor.gSetupForm()) command(*window, window->active_side(), kind);
}

// One Command for each lookup table, all under the same name; the lambda captures nothing because
// the table is a template argument.
template <LookupTable table>
constexpr Command kBrowse = {"LookupTables", [](Editor& editor) {
                               // Blank forms are unloaded before the browse window opens.
                               editor.desk.UnloadBlankForms();
                               BrowseLookupTable(editor.desk, editor.runtime.run(), table);
                             }};

// Unload is a member function, so it needs this wrapper to fit OnSetup, which calls a command with
// the window as its argument.
void CloseSetup(MappingWindow& window) { window.Unload(); }
// Passes the window alone, the one argument that OnSetup can supply.
void SaveSetup(MappingWindow& window) { SetupSaveAs(window); }
// Goes to the source side whichever list is active, because a calculated field is a source field
// here. That is why the menu uses OnSetup for it, while Insert Table uses OnActiveList.
void InsertField(MappingWindow& window) { NewItem(window, Side::kSource, ItemKind::kField); }
// This and the functions below take the Editor itself and are entered in the tables without a
// wrapper, so they also work while no setup is open.
void DataDictionary(Editor& editor) { MaintainDataDictionary(editor.desk); }
// Ends the program through the desk's user interface object and not by closing a window here.
void Exit(Editor& editor) { editor.desk.user.EndProgram(); }
void HelpContents(Editor& editor) { editor.desk.ShowHelpContents(); }
// Opens one fixed topic, unlike HelpContents, which opens the table of contents.
void HelpSearch(Editor& editor) { editor.desk.ShowHelp(kSearchHelp); }
void HelpOnHelp(Editor& editor) { editor.desk.ShowHelpOnHelp(); }
void About(Editor& editor) { editor.desk.frame().ShowTitle(); }

void ToggleAutoTips(Editor& editor) {
  // The check mark is taken as the new setting, so the menu must have switched it before this
  // command runs. The name must match the item's name in kMenuItems.
  const bool enabled = editor.menus.item("mnuAutoTip").isChecked();
  // Takes effect in the running program at once; the next line stores the choice.
  editor.desk.frame().EnableToolTips(enabled);
  // Written as the words ON and OFF, so whatever reads AutoHelp from the defaults section has to
  // expect these.
  StoreINI("defaults", "AutoHelp", enabled ? "ON" : "OFF", editor.desk.settings.gIniFile);
}

// SetupNew takes the Editor directly, as it must work before any setup is open.
constexpr Command kNew = {"SetupNew", SetupNew};
constexpr Command kOpen = {"SetupOpen", SetupOpen};
// Stands behind Save Setup, Save Setup As and the toolbar button, so a change here affects all
// three.
constexpr Command kSave = {"SetupSaveAs", OnSetup<SaveSetup>};
// Cut, Copy and Paste act on the open setup's window and do nothing without one.
constexpr Command kCut = {"EditCut", OnSetup<EditCut>};
constexpr Command kCopy = {"EditCopy", OnSetup<EditCopy>};
constexpr Command kPaste = {"EditPaste", OnSetup<EditPaste>};
// Shares its name with the other two help topics in the menu but opens the contents; the toolbar's
// help button uses it too.
constexpr Command kHelp = {"ShowHelp", HelpContents};

// clang-format off
constexpr MenuItem kMenuItems[] = {
    {"", "mnuFile", "&File"},
    {"mnuFile", "mnuNew", "&New Setup...",
     "Creates a new setup which you can then run to import or export your data.", kNew},
    {"mnuFile", "mnuOpen", "&Open Setup...",
     "Opens a saved setup so you may change the field mapping or other options.", kOpen},
    {"mnuFile", "mnuClose", "&Close Setup",
     "Closes the active field mapping window.", {"SetupFormUnload", OnSetup<CloseSetup>}},
    {"mnuFile", "mnuSave", "&Save Setup",
     "Saves and names the active setup.  Setup will auto-save thereafter.", kSave},
    {"mnuFile", "mnuSaveAs", "Save Setup &As...",
     "Saves a copy of the active setup under another name.", kSave},
    {"mnuFile", "mnuVerifySetup", "&Verify Setup",
     "Updates field list in the active setup in case table structures have changed since the setup "
     "was created.", {"VerifySetup", OnSetup<VerifyActiveSetup>}},
    {"mnuFile", "mnuRun", "&Run Setup...",
     "Runs a saved transfer setup in order to import or export your data.",
     {"SetupFileNames", ChooseSetupToRun}},
    {"mnuFile", "mnudash1", "-"},
    {"mnuFile", "mnuDataDictionary", "&Data Dictionary...",
     "Accesses the data dictionary setup to customize the application.",
     {"DataDictionary", DataDictionary}},
    {"mnuFile", "mnuUserFunctions", "&User-Defined Functions...",
     "Defines a list of additional functions that are displayed to the end-user that will be "
     "evaluated by your code.", kBrowse<LookupTable::kUserFunctions>},
    {"mnuFile", "mnuInstalledDrivers", "&Installed Drivers...", "",
     kBrowse<LookupTable::kInstalledDrivers>},
    {"mnuFile", "mnudash2", "-"},
    {"mnuFile", "mnuCompactLibrary", "Co&mpact Library",
     "Reduces the file size of the active setup library file if it contains deleted records.",
     {"CompactLibrary", CompactLibrary}},
    {"mnuFile", "mnuRepairLibrary", "R&epair Library",
     "Attemps to repair the active setup library if you feel it might be corrupted from a disk "
     "crash or power failure.", {"RepairLibrary", OfferRepair}},
    {"mnuFile", "mnuDataManager", "Data Mana&ger...",
     "Loads the Data Manager utility program used to modify file structures and index fields.",
     {"DataManager", StartDataManager}},
    {"mnuFile", "mnudash3", "-"},
    {"mnuFile", "mnuExit", "E&xit", "Exits the program.", {"EndProgram", Exit}},

    {"", "mnuEdit", "&Edit"},
    {"mnuEdit", "mnuCut", "Cut\tCtrl+X", "Deletes the currently highlighted table or field.", kCut},
    {"mnuEdit", "mnuCopy", "Copy\tCtrl+C",
     "Copies the highlighted field so a calculated copy may be pasted back.", kCopy},
    {"mnuEdit", "mnuPaste", "Paste\tCtrl+V",
     "Pastes a previously copied source field back to the same table in order to make a calculated "
     "copy of the field.", kPaste},
    {"mnuEdit", "dash1", "-"},
    {"mnuEdit", "mnuTableProperties", "&Table Properties...",
     "Modifies the highlighted table in order to change the file path or other attributes.",
     {"ModifyItem", OnActiveList<ModifyItem, ItemKind::kTable>}},
    {"mnuEdit", "mnuFieldProperties", "&Field Properties...",
     "Modifies the field properties or attributes for the currently highlighted field.",
     {"ModifyItem", OnActiveList<ModifyItem, ItemKind::kField>}},
    {"mnuEdit", "mnuRelationships", "Table &Relationships...",
     "Modifies the relationships between the tables in the current setup.  ie: EXPORT, APPEND, "
     "MERGE, LOOKUP.", {"RelDlgActivate", OnSetup<SetupRelationships>}},
    {"mnuEdit", "mnuReplacements", "Re&placements...",
     "Defines field replacement rules in order to search and replace data during a transfer.",
     {"ReplacementFillCombo", OnSetup<SetupReplacements>}},
    {"mnuEdit", "mnuConfiguration", "&Configuration...",
     "Modifies configuration settings for the application or active setup.",
     {"Configuration", OnSetup<SetupConfiguration>}},
    {"mnuEdit", "mnuLookupTables", "&Lookup Tables...",
     "Modifies various look up tables used in parsing names and addresses into separate fields."},
    {"mnuLookupTables", "mnuStates", "S&tates...",
     "Modifies default list of states in order to parse City, State, and Zip code fields.  U.S. "
     "address formats only.", kBrowse<LookupTable::kStates>},
    {"mnuLookupTables", "mnuNamePrefixes", "Name &Prefixes...",
     "Modifies default list of name prefixes used in parsing first, middle, and last names into "
     "separate fields.", kBrowse<LookupTable::kNamePrefixes>},
    {"mnuLookupTables", "mnuNameSuffixes", "Name &Suffixes...",
     "Modifies default list of name suffixes used to parse first, middle, and last names into "
     "separate fields.", kBrowse<LookupTable::kNameSuffixes>},
    {"mnuLookupTables", "mnuLastnamePrefix", "&Last Name Prefixes",
     "Modifies the last name prefix used in parsing names.  Example: Van, Von, Da, etc.",
     kBrowse<LookupTable::kLastNamePrefixes>},

    {"", "mnuInsert", "&Insert"},
    {"mnuInsert", "mnuInsertTable", "&Table...\tShift-Ins",
     "Inserts a new table into the source or destination window depending on which is highlighted.",
     {"NewItem", OnActiveList<NewItem, ItemKind::kTable>}},
    {"mnuInsert", "mnuInsertField", "Calculated &Field...\tCtrl-Ins",
     "Inserts a new calculated field.  Often used to create default value fields.",
     {"NewItem", OnSetup<InsertField>}},
    {"mnuInsert", "mnuLink", "&Link\tAlt+L",
     "Links or maps the highlighted source field to the selected destination field.",
     {"LinkIt", OnSetup<LinkSelection>}},

    {"", "mnuWindow", "&Window"},

    {"", "mnuHelp", "&Help"},
    {"mnuHelp", "mnuHelpContents", "&Contents", "Displays the help file table of contents.", kHelp},
    {"mnuHelp", "mnuHelpSearch", "&Search for Help on...",
     "Searches the help file for a specific topic.", {"ShowHelp", HelpSearch}},
    {"mnuHelp", "mnuHowtoUseHelp", "&How to Use Help",
     "Describes how to use the various help features.", {"ShowHelp", HelpOnHelp}},
    {"mnuHelp", "mnuAutoTip", "Auto-Tips Help Toggle",
     "Enables or disables the yellow pop-up help boxes that display at times.",
     {"AutoTip", ToggleAutoTips}},
    {"mnuHelp", "mnuHelpAbout", "&About Quorvel",
     "Displays the application title screen again.", {"ShowTitle", About}},
};
// clang-format on

constexpr ToolbarItem kToolbarItems[] = {
    {"tbrNew", "Create new transfer setup", icons::kNew, kNew},
    {"tbrOpen", "Open existing transfer setup", icons::kOpen, kOpen},
    {"tbrSave", "Save transfer setup", icons::kSave, kSave},
    {"tbrCut", "Cut the highlighted field", icons::kCut, kCut, true},
    {"tbrCopy", "Copy the highlighted field", icons::kCopy, kCopy},
    {"tbrPaste", "Paste the last copied field as a new calculation", icons::kPaste, kPaste},
    {"tbrRun", "Run a transfer setup", icons::kRun, {"RuntimeOk", RunFromToolbar}, true},
    {"tbrStop", "Cancel or stop a transfer", icons::kStop, {"RuntimeCancel", StopRun}},
    {"tbrHelp", "Online help", icons::kHelp, kHelp, true},
};

}  // namespace

// In each entry the parent's name comes first, then the item's own name, its caption, a
// description and the command. An empty parent makes a top-level menu, and a caption of "-" a
// dividing line. A parent stands before its children in the table, as mnuLookupTables does before
// mnuStates; keep to that when adding items. In a caption, & marks the access key, and the text
// after a tab names the shortcut. Submenu headings and dividers have no command.
std::span<const MenuItem> MenuItems() { return kMenuItems; }

// Like the menu table, this one has static storage, so the span stays valid for the whole run. The
// buttons for new, open, save, cut, copy, paste and help take the same constants as the menu,
// whereas Run has its own function, RunFromToolbar, in place of ChooseSetupToRun.
std::span<const ToolbarItem> ToolbarItems() { return kToolbarItems; }

}  // namespace qv
