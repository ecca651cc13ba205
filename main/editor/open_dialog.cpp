/*
 * Lets the user pick a setup to open or type a name to save one under, and manages the library
 * meanwhile. One dialog serves both purposes: whether a setup to be saved was handed in decides
 * the caption, the help page and which checks OK goes through. OK closes the dialog only when
 * those checks pass, and otherwise returns to the name. The list is a snapshot that is taken again
 * after a deletion or a change of library, while questions about names in use and read-only marks
 * go to the library itself.
 */
#include "main/editor/open_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include <QApplication>

#include "main/dialogs/open_library.h"
#include "main/editor/mapping_window.h"
#include "main/library/library_file.h"
#include "main/library/setup_changes.h"
#include "main/runtime/setup_names.h"
#include "platform/forms/layout.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kOpenHelp = 4;
constexpr int kSaveHelp = 27;
constexpr size_t kLongestName = 255;
// An alias that is longer cuts the button's text down to the bare verb.
constexpr size_t kLongestAliasOnButton = 5;
constexpr std::string_view kUnsavedPrefix = "SETUP";

// The window opens a setup, or saves the one that is given under another name.
std::string CaptionFor(const std::optional<SetupIdentity>& saved) {
  return saved ? fmt::format("Save {} As...", Upper(saved->name)) : "Open";
}

int HelpFor(const std::optional<SetupIdentity>& saved) { return saved ? kSaveHelp : kOpenHelp; }

// Empty for a name that may be used. Brackets would end it within a command text or a tag.
std::string ObjectionToName(const std::string& name) {
  // Names such as SETUP12 belong to new setups that are not saved yet, in any case of letters.
  // SETUP alone, SETUPS and SETUP0 give no number above zero and may be used. The prefix is tested
  // first, which also keeps substr within the name.
  const bool like_unsaved =
      StartsWithNoCase(name, kUnsavedPrefix) && Val(name.substr(kUnsavedPrefix.size())) > 0;
  if (like_unsaved || EqualsNoCase(name, kDictionaryName)) {
    return name + " is a reserved name.  Please use another name.";
  }
  if (name.find_first_of("()[]") != std::string::npos) {
    return "A name may not contain parentheses or square brackets.  Please use another name.";
  }
  if (Length(name) > kLongestName) {
    return fmt::format("A name may be at most {} characters long.  Please use a shorter name.",
                       kLongestName);
  }
  return "";
}

}  // namespace

// Having no setup to save is what puts the dialog into its opening role. The answer was stored by
// AcceptToOpen or OpenCopy before the dialog closed.
std::optional<SetupIdentity> OpenDialog::AskToOpen(Desk& desk, Library& library, Run& run) {
  OpenDialog dialog(desk, library, run, std::nullopt);
  if (!dialog.Ask()) return std::nullopt;
  return dialog.opened_;
}

std::optional<std::string> OpenDialog::AskToSave(Desk& desk, Library& library, Run& run,
                                                 const SetupIdentity& setup, Libraries libraries) {
  OpenDialog dialog(desk, library, run, setup);
  // A caller that wants the setup kept in the present library gets both buttons greyed, so the
  // dialog cannot turn to another one.
  for (QPushButton* button : {dialog.cmdLibrary, dialog.cmdNewLibrary}) {
    button->setEnabled(libraries == Libraries::kAny);
  }
  if (!dialog.Ask()) return std::nullopt;
  return dialog.TypedName();
}

OpenDialog::OpenDialog(Desk& desk, Library& library, Run& run, std::optional<SetupIdentity> saved)
    : Dialog(desk, {.name = "qvSetUpDlg",
                    .caption = CaptionFor(saved),
                    .width = 6900_twips,
                    .height = 3312_twips}),
      library_(library),
      run_(run),
      saved_(std::move(saved)) {
  using namespace ui;
  if (Length(alias_) > kLongestAliasOnButton) cmdDelete->setText("&Delete");
  Tag(cmdLibrary) = "tt[Opens a different library file of saved setups.]";
  SetLayout(Column{
      lblSetupFileName,
      Grow(Row{
          Grow(Column{SetupName, Grow(lstSetupNames)}),
          Column{cmdOK, cmdCancel, cmdDelete, cmdLibrary, cmdNewLibrary, cmdHelp, Stretch()},
      }),
      Row{lblLibraryCaption, Grow(lblLibrary)},
  });

  SetButtons(cmdOK, cmdCancel, "SetupOK");
  OnHelp(cmdHelp, HelpFor(saved_));
  OnClick(
      cmdDelete, [this] { SetupDelete(); }, "SetupDelete");
  OnClick(
      cmdLibrary, [this] { LibraryClick(); }, "LibraryClick");
  OnClick(
      cmdNewLibrary, [this] { Newlibrary(); }, "Newlibrary");
  // Filling the list anew can leave it without a selection, and the check keeps that from wiping
  // out a typed name.
  const auto take_name = [this] {
    if (!lstSetupNames->selectedItems().empty()) SetText(SetupName, Text(lstSetupNames));
  };
  On(lstSetupNames, &QListWidget::itemSelectionChanged, take_name);
  // A click on the row that is already selected changes no selection, so without this it would not
  // bring back a name that was typed over.
  On(lstSetupNames, &QListWidget::itemClicked, take_name);
  On(lstSetupNames, &QListWidget::itemDoubleClicked, [this] { cmdOK->click(); });
  // Catches parentheses as they are typed. Square brackets, and text that is pasted, are left to
  // ObjectionToName when a setup is saved.
  OnKey(SetupName, [](QKeyEvent& key) {
    const bool refused = key.text() == "(" || key.text() == ")";
    if (refused) QApplication::beep();
    return refused;
  });
}

void OpenDialog::Form_Load() {
  FillList();
  FormCenterMain();
}

// An empty name is caught here for both roles. Whatever is refused ends with the name selected,
// ready to be typed over.
void OpenDialog::Ok() {
  if (TypedName().empty()) {
    desk.user.ShowMessage(fmt::format("Please enter a {} name.", alias_));
  } else if (saved_ ? AcceptToSave() : AcceptToOpen()) {
    return Dialog::Ok();
  }
  FocusName();
}

// The library is asked rather than the list, from which a host may have struck the name.
bool OpenDialog::AcceptToSave() {
  const std::string name = TypedName();
  const auto refuse = [&](std::string text, Icon icon, std::string title = "Notice") {
    desk.user.ShowMessage(std::move(text), icon, std::move(title));
    return false;
  };
  // The checks run from the name itself to the setup that holds it, and the user is asked to
  // replace something only when nothing else forbids it.
  if (const std::string objection = ObjectionToName(name); !objection.empty()) {
    return refuse(objection, Icon::kExclamation);
  }
  const auto namesake = library_.tblSetupHeader.Find({{&SetupRow::setup_name, name}});
  if (!namesake) return true;
  // This comes before the read-only check, so saving a setup under its own name gets the milder
  // notice even if it is marked.
  if (IsBeingSaved(namesake->setup_id)) {
    return refuse(fmt::format("{}\r{} is already saved under this name.  There is no need to save "
                              "again under the same name.",
                              name, alias_),
                  Icon::kInformation);
  }
  if (namesake->read_only) {
    return refuse(
        fmt::format("{}\rThis {} is marked as read-only.  You may not overwrite it.", name, alias_),
        Icon::kExclamation, "Confirm");
  }
  const std::string question =
      fmt::format("{}\rThis {} already exists. Do you want to replace it?", name, alias_);
  // The window of the setup to be replaced is asked to close only after a Yes. If it refuses, the
  // name is not accepted and the dialog stays open.
  return desk.user.Confirm(question, "Confirm", Icon::kExclamation) &&
         CloseWindowOf(namesake->setup_id);
}

bool OpenDialog::AcceptToOpen() {
  const std::optional<SetupIdentity> setup = NamedSetup();
  if (!setup) return false;
  // Asked before the check for an open window, because opening a copy does not clash with a window
  // that shows the original.
  if (IsReadOnly(*setup)) return OpenCopy(*setup);
  if (MappingWindow::Of(desk, setup->id)) {
    desk.user.ShowMessage(fmt::format("You already have that {} open.", alias_));
    return false;
  }
  opened_ = *setup;
  return true;
}

bool OpenDialog::OpenCopy(const SetupIdentity& read_only) {
  if (!desk.user.Confirm(fmt::format(
          "This {0} is marked as read-only.  Do you wish to open a COPY of this {0}?", alias_))) {
    return false;
  }
  const std::string stem = read_only.name + " - COPY";
  // The count is merely a first guess, and the search in the library settles it. With "Sales -
  // COPY1" and "Sales - COPY3" listed, the guess is 3; that name is taken, so the copy becomes
  // "Sales - COPY4".
  auto number = 1 + std::ranges::count_if(listed_, [&](const SetupIdentity& setup) {
                  return ContainsNoCase(setup.name, stem);
                });
  const auto name = [&] { return stem + std::to_string(number); };
  while (library_.tblSetupHeader.Find({{&SetupRow::setup_name, name()}})) ++number;

  const auto copy = SaveCopy(desk, library_, library_.gLibraryFile, read_only, name());
  if (!copy) return false;
  // The original is read-only, and this makes sure that the copy is not. It comes before the copy
  // is handed out as the answer.
  MakeSetupWritable(library_, copy->id);
  opened_ = *copy;
  return true;
}

void OpenDialog::SetupDelete() {
  // Runs on each way out, including the early returns, so the status line does not stay at
  // "Deleting...".
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.user.SetStatusLine("Deleting...");
  const std::optional<SetupIdentity> setup = NamedSetup();
  if (setup && IsReadOnly(*setup)) {
    desk.user.ShowMessage(
        fmt::format("This {} is marked as read-only.  You may not delete it.", alias_),
        Icon::kExclamation);
  } else if (setup) {
    const Box question{.text = fmt::format("Delete '{}', are you sure?", TypedName()),
                       .icon = Icon::kQuestion,
                       .title = "Confirm",
                       .buttons = Buttons::kYesNo,
                       .default_button = 1};
    // The window goes first, so that none is left showing a setup whose rows are gone. A No, or a
    // window that refuses, leaves the list and the typed name alone.
    if (desk.user.Ask(question) != Answer::kYes || !CloseWindowOf(setup->id)) return;
    library_.SetupDeleteRows(setup->id);
    // Once the setup that was to be saved is deleted there is nothing left to save, so the dialog
    // ends as if cancelled.
    if (IsBeingSaved(setup->id)) return Cancel();
    FillList();
  }
  SetupName->clear();
  FocusName();
}

void OpenDialog::LibraryClick() {
  const std::optional<Path> file = AskLibraryFile(desk);
  // Picking the library that is in use already is no error; nothing is reopened and the list
  // stays.
  if (file && !IsSameFile(*file, library_.gLibraryFile)) {
    if (OpenLibrary(desk, library_, run_, *file, this)) {
      FillList();
    } else {
      desk.user.ShowMessage(ShownPath(*file) + " is not a valid library file.", Icon::kExclamation,
                            desk.settings.gAppName);
    }
  }
  FocusName();
}

void OpenDialog::Newlibrary() {
  const ScopeExit focus([&] { FocusName(); });
  Path file;
  for (;;) {
    const std::optional<Path> chosen = AskLibraryFile(desk, "New Library");
    if (!chosen) return;
    // The extension is set before the test, so that the file tested is the one that would be made:
    // "books.txt" is looked for as "books.mdb". A name that is taken leads back to the file window
    // until the user finds a free one or cancels.
    file = chosen->WithExtension("mdb");
    if (!IsFile(file)) break;
    desk.user.ShowMessage("Library name already exists. Please enter unique DOS file name.");
  }

  const Hourglass hourglass(desk.user);
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.user.SetStatusLine("Creating library...");
  try {
    library_.CreateLike(file, desk.settings.gDbLanguage);
  } catch (const Error& error) {
    return desk.user.ShowMessage(fmt::format("Unable to create new library.\r{}", error.what()));
  }
  // Making the file does not turn to it, so it is opened as a step of its own. When making it
  // fails, the dialog has already returned and keeps the library it had.
  OpenLibrary(desk, library_, run_, file, this);
  FillList();
}

// Keeps the identities and the shown names in step. NamedSetup searches the identities, so the
// list box should not be filled by any other way.
void OpenDialog::FillList() {
  listed_ = QueryFileNames(desk, library_);
  std::vector<std::string> names;
  for (const SetupIdentity& setup : listed_) names.push_back(setup.name);
  ui::SetItems(lstSetupNames, names);
  // As it stands: a name whose case is changed is another file here.
  ui::SetText(lblLibrary, library_.gLibraryFile.text());
}

void OpenDialog::FocusName() {
  SetupName->setFocus();
  SetupName->selectAll();
}

// Blanks around the name do not count, neither in the checks nor in the name that AskToSave
// returns.
std::string OpenDialog::TypedName() const { return std::string(Trim(ui::Text(SetupName))); }

// Goes by the text in the name box, not by the selected row, and ignores case and outer blanks.
// The first match wins.
std::optional<SetupIdentity> OpenDialog::NamedSetup() {
  for (const SetupIdentity& setup : listed_) {
    if (EqualsNoCase(Trim(setup.name), TypedName())) return setup;
  }
  desk.user.ShowMessage(fmt::format("That {} name does not exist.  Please try another.", alias_),
                        Icon::kExclamation, "");
  return std::nullopt;
}

bool OpenDialog::IsReadOnly(const SetupIdentity& setup) const {
  return library_.tblSetupHeader.Get({{&SetupRow::setup_id, setup.id}}).read_only;
}

// Another library may use the same id for another setup.
bool OpenDialog::IsBeingSaved(std::string_view setup_id) const {
  // Always false when a setup is to be opened. The first library was noted as the dialog was made,
  // and does not follow a change of library.
  return saved_ && saved_->id == setup_id && IsSameFile(first_library_, library_.gLibraryFile);
}

// No window counts as closed, so callers may go ahead on true without knowing whether there was
// one.
bool OpenDialog::CloseWindowOf(std::string_view setup_id) {
  MappingWindow* window = MappingWindow::Of(desk, setup_id);
  return !window || window->Unload();
}

}  // namespace qv
