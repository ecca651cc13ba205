/*
 * Lets the user edit the application's titles, icon and word for a setup on one page and a
 * dictionary table's permissions on another, or the first page alone when no table is given. The
 * constructor builds both pages and then loads them with ShowGlobals and ShowTable. Ok checks that
 * the texts fit their columns and copies the ticks into table_, but stores neither. The icon takes
 * another path: ChooseIcon and DefaultIcon write it to the library at once, so Cancel does not
 * undo it.
 */
#include "main/dialogs/options/dictionary_options_dialog.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>

#include "main/dialogs/program_icon.h"
#include "main/library/dictionary_options.h"
#include "main/library/schema.h"
#include "main/tables/rules/column_limit.h"
#include "platform/forms/boxes.h"
#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kDictionaryOptionsHelp = 1010;
constexpr int kIconPixels = 32;
// The positions follow the order in which the constructor adds the pages. Removing the table page
// leaves the global one at 0.
constexpr int kGlobalPage = 0;
constexpr int kTablePage = 1;

// Labels that act when clicked, and for the keyboard when Space or Enter is pressed on them.
void MakeClickable(QLabel* label) {
  // A QLabel takes no focus by default, and without focus it would get no key presses.
  label->setFocusPolicy(Qt::StrongFocus);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet("QLabel:focus { text-decoration: underline; }");
}

// Qt tells the main Return key from the keypad's Enter, so both are tested.
bool IsPress(const QKeyEvent& key) {
  return key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

DictionaryOptionsDialog::DictionaryOptionsDialog(Desk& desk, Library& library,
                                                 std::optional<DictExtrasRow> table,
                                                 std::string alias)
    : Dialog(desk, {.name = "qvDictProperties", .caption = "Data Dictionary Options"}),
      library_(library),
      global_only_(!table.has_value()),
      table_(std::move(table).value_or(DictExtrasRow())) {
  using namespace ui;
  ui::SetText(lblTableAlias, alias);
  Tag(txtAppTitle) = "Application title:";
  Tag(txtMainTitle) = "Main title screen text:";
  Tag(txtSubTitle) = "Sub title text:";
  Tag(txtSetupAlias) = "Alias for the term 'Setup':";
  for (QLabel* label : {lblChangeIcon, lblDefaultIcon}) MakeClickable(label);
  // The picture gets the hand cursor but no focus; lblChangeIcon beside it does the same work for
  // the keyboard.
  imgIcon->setCursor(Qt::PointingHandCursor);
  cboMergeIndex->setMinimumContentsLength(20);

  tabPages = Tabs({
      {"&Global Options",
       Column{
           Grow(Scrolled(Column{
               Group("Custom Title Options:",
                     Column{
                         Grid{{"Application Name:", txtAppTitle},
                              {"Title:", txtMainTitle},
                              {"Subtitle:", txtSubTitle}},
                         chkDisableTitle,
                         Row{lblChangeIcon, imgIcon, lblDefaultIcon, Stretch()},
                     }),
               lblTitleNote,
               Grid{{"Alias for the term 'Setup':", txtSetupAlias}},
               Stretch(),
           })),
           Row{Stretch(), cmdProgramOK, cmdProgramCancel},
       }},
      {"&Table Options",
       Column{
           Grow(Scrolled(Column{
               Row{lblTableCaption, Grow(lblTableAlias)},
               Row{Grow(Group("Browse Window:", Column{chkAdd, chkEdit, chkDelete})),
                   Grow(Group("Transfer Options:", Column{chkMerges, chkAppends, chkExports}))},
               Group("File Path Transfer Prompts:",
                     Grid{{chkImportSource, chkExportSource}, {chkImportDestn, chkExportDestn}}),
               Group("Indexes:", Row{"Default Merge Index:", Grow(cboMergeIndex), cmdIndexOptions}),
               Stretch(),
           })),
           Row{Stretch(), cmdOK, cmdCancel},
       }},
  });
  Named("VSIndexTab1", tabPages);
  SetLayout(Column{Grow(tabPages)});

  SetButtons(cmdOK, cmdCancel);
  // The window has no Help button; F1 opens its topic.
  OnHelp(nullptr, kDictionaryOptionsHelp);
  // The global page has buttons of its own that run the same Ok and Cancel as the table page's, so
  // either OK takes over both pages.
  OnClick(
      cmdProgramOK, [this] { Ok(); }, "cmdOK2_Click");
  OnClick(cmdProgramCancel, [this] { Cancel(); });
  On(tabPages, &QTabWidget::currentChanged, [this] { SuitKeyButtons(); });
  for (QLabel* label : {imgIcon, lblChangeIcon, lblDefaultIcon}) {
    // Only lblDefaultIcon restores the default; the picture and lblChangeIcon both open the file
    // dialog. The label is captured by value because the loop variable is gone by the time an
    // event arrives.
    const auto act = [this, label] { label == lblDefaultIcon ? DefaultIcon() : ChooseIcon(); };
    OnEvent(label, QEvent::MouseButtonRelease, [act](QEvent&) {
      act();
      return true;
    });
    OnKey(label, [act](QKeyEvent& key) {
      // The answer is true only for the keys that were acted on, which leaves others, such as Tab,
      // to their usual handling.
      if (IsPress(key)) act();
      return IsPress(key);
    });
  }

  ShowGlobals();
  ShowTable();
}

// Reads the controls at the moment of the call, so the dialog must still exist. After Cancel it
// would give the texts as typed, so it is meant to be read after OK.
DictionaryGlobals DictionaryOptionsDialog::globals() const {
  return {.setup_alias = ui::Text(txtSetupAlias),
          .app_title = ui::Text(txtAppTitle),
          .main_title = ui::Text(txtMainTitle),
          .sub_title = ui::Text(txtSubTitle),
          .disable_title = chkDisableTitle->isChecked()};
}

void DictionaryOptionsDialog::ShowTable() {
  if (global_only_) {
    // Qt takes the page out of the tabs without deleting it, so the check boxes on it stay valid
    // and the loop in Ok can still read them.
    tabPages->removeTab(kTablePage);
    tabPages->setTabText(kGlobalPage, "Global Options");
  } else {
    for (const TableOption& option : table_options_) option.box->setChecked(table_.*option.column);
    tabPages->setCurrentIndex(kTablePage);
  }
  // Called outright because currentChanged is not emitted when the page in front stays the same,
  // as when only the table page behind it is removed.
  SuitKeyButtons();
}

void DictionaryOptionsDialog::ShowGlobals() {
  const DictionaryGlobals globals = ReadDictionaryGlobals(library_);
  ui::SetText(txtSetupAlias, globals.setup_alias);
  ui::SetText(txtAppTitle, globals.app_title);
  ui::SetText(txtMainTitle, globals.main_title);
  ui::SetText(txtSubTitle, globals.sub_title);
  chkDisableTitle->setChecked(globals.disable_title);
  const std::string named = library_.Parameters().app_icon_path;
  // When the file is missing, FindIcon has given its message but set no picture, so the program's
  // icon fills the place.
  if (!FindIcon(named)) ShowIcon(ProgramIcon());
}

// Enter and Escape press the buttons of the page that is shown.
void DictionaryOptionsDialog::SuitKeyButtons() {
  const bool global = tabPages->currentIndex() == kGlobalPage;
  SetKeyButtons(global ? cmdProgramOK : cmdOK, global ? cmdProgramCancel : cmdCancel);
}

bool DictionaryOptionsDialog::Fits(QLineEdit* box, std::string_view column) {
  const bool fits = FitsColumn(desk.user, schema::Parameters().def, column, ui::Text(box));
  if (!fits) {
    // OK may have been pressed on the table page, where this box is out of sight, so its page
    // comes to the front before it gets the focus.
    tabPages->setCurrentIndex(kGlobalPage);
    box->setFocus();
  }
  return fits;
}

void DictionaryOptionsDialog::Ok() {
  // The tests stop at the first text that does not fit, so one box at a time gets the focus, and
  // table_ is untouched until all four pass.
  if (!Fits(txtAppTitle, "AppTitle") || !Fits(txtMainTitle, "MainTitle") ||
      !Fits(txtSubTitle, "SubTitle") || !Fits(txtSetupAlias, "AliasForSetup")) {
    return;
  }
  // This runs without a table too. The boxes were never filled then, and table_options() describes
  // no real table.
  for (const TableOption& option : table_options_) table_.*option.column = option.box->isChecked();
  Dialog::Ok();
}

// Shows the icon of the file, as named or in the program's directory; false after a message when
// it is in neither. No file is the program's own icon.
bool DictionaryOptionsDialog::FindIcon(const std::string& named) {
  if (named.empty()) {
    ShowIcon(ProgramIcon());
    return true;
  }
  const std::optional<Path> file = IconFile(named, desk.settings.gAppPath);
  if (!file) {
    desk.user.ShowMessage("Icon file not found: " + named, Icon::kExclamation, "Error");
    return false;
  }
  // A file that is no picture shows as the program's own.
  const QIcon icon(ui::ToQt(file->text()));
  // A QIcon made from a file name may not be null even if the file holds no picture, so the test
  // is made on the pixmap it yields.
  ShowIcon(icon.pixmap(kIconPixels).isNull() ? ProgramIcon() : icon);
  return true;
}

void DictionaryOptionsDialog::ShowIcon(const QIcon& icon) {
  imgIcon->setPixmap(icon.pixmap(kIconPixels));
}

void DictionaryOptionsDialog::ChooseIcon() {
  const Path stored = library_.Parameters().app_icon_path;
  // Cancel falls back on the stored path, which then goes through the same checks as a newly
  // chosen one.
  const Path chosen =
      ui::FileDialog(desk.forms, {.title = "Open Icon File",
                                  .filter = "Icons (*.ICO)|*.ICO|All Files (*.*)|*.*",
                                  .default_extension = "ICO",
                                  .directory = stored.Parent(),
                                  .file_name = stored.FileName()})
          .value_or(stored);
  if (!FitsColumn(desk.user, schema::Parameters().def, "App_iconpath", chosen.text())) return;
  // A file that is not found ends the change here, with the picture and the stored path both as
  // they were.
  if (!FindIcon(chosen.text())) return;
  StoreAppIcon(library_, chosen.text());
}

void DictionaryOptionsDialog::DefaultIcon() {
  QApplication::setWindowIcon(ProgramIcon());
  // A window that has an icon of its own does not follow the application's, so the main window,
  // where there is one, is set as well.
  if (desk.gMainForm) desk.gMainForm->setWindowIcon(ProgramIcon());
  ShowIcon(ProgramIcon());
  StoreAppIcon(library_, "");
}

}  // namespace qv
