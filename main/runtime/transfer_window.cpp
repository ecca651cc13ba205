/*
 * Lets the user pick a setup, hands its id to Runtime and shows the run's progress. The list and
 * gRunSetupIds run in parallel, and NoteSelection copies the id at the current index into the
 * shared run status, from which RuntimeOk starts the run. Runtime brackets a run with Lock and
 * Unlock, and between them one button serves as Cancel instead of Close. Closing the window during
 * a run only asks for a cancel.
 */
#include "main/runtime/transfer_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "main/common/tag.h"
#include "main/dialogs/options.h"
#include "main/runtime/runtime.h"
#include "main/runtime/setup_names.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/layout.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kTransferHelp = 122;

ui::FormSpec SpecFor(const Settings& settings) {
  const bool alone = settings.IsRuntime();
  return {.name = alone ? "qvRuntime2" : "qvRuntime",
          .caption = "Transfer",
          .tag = alone ? "3D[OFF] UNLOAD[OFF]" : "3D[OFF]",
          .width = 7500_twips,
          .frame = alone ? ui::Frame::kWindow : ui::Frame::kChild};
}

}  // namespace

TransferWindow::TransferWindow(Desk& desk, OpenTables& tables, Runtime& runtime)
    : Window(desk, SpecFor(desk.settings)), tables_(tables), runtime_(runtime) {
  using namespace ui;
  percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Another program's command may be of any length, and must not size the window.
  DDEexecute->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  DDEexecute->setAlignment(percent->alignment());
  lblLibrary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  SetLayout(Column{
      Grid{{lblSetup, lstSetupFileNames}, {lblLibraryCaption, lblLibrary}},
      Group("",
            Column{
                Row{Grow(StatusMsg), percent},
                gauge,
                Row{lblRecordCaption, lblRecordNumber, Grow(DDEexecute)},
            }),
      Stretch(),
      Row{cmdOptions, Grow(StatusBar), cmdOk, cmdCancel, cmdHelp},
  });
  SetKeyButtons(cmdOk, cmdCancel);
  OnClick(lstSetupFileNames, [this] { NoteSelection(); });
  OnClick(
      cmdOk, [this] { RuntimeOk(); }, "RuntimeOk");
  OnClick(cmdCancel, [this] { RuntimeCancel(); });
  OnClick(cmdOptions, [this] { ShowOptions(); });
  OnHelp(cmdHelp, kTransferHelp);
}

void TransferWindow::SetupFileNames() {
  // Start stays off while the list and its ids are being replaced. It comes back even if the list
  // is empty, and RuntimeOk then tells the user what is missing.
  cmdOk->setEnabled(false);
  desk.services.Attempt("SetupFileNames", [this] {
    const std::string title = tables_.library().Parameters().runtime_title;
    if (!title.empty()) SetCaption(title);
    // The host is told before the button tags are read, so a button that has VISIBLE[0] in its tag
    // by then is not shown by the loop below.
    desk.host.EventFormLoad(*this);
    for (QPushButton* button : {cmdOptions, cmdHelp}) {
      if (!HasFlag(ui::Tag(button), "VISIBLE[0]")) button->show();
    }
    desk.UnloadBlankForms();
    FillList();
  });
  cmdOk->setEnabled(true);
  if (!desk.settings.gAppSettings.RunHide) Show();
}

bool TransferWindow::SelectSetup(std::string_view name) {
  for (int index = 0; index < lstSetupFileNames->count(); ++index) {
    if (!EqualsNoCase(ui::FromQt(lstSetupFileNames->itemText(index)), name)) continue;
    lstSetupFileNames->setCurrentIndex(index);
    // Called directly, so that a choice made by code reaches the run status just as a click does.
    NoteSelection();
    return true;
  }
  return false;
}

bool TransferWindow::RuntimeOk() {
  const std::string& alias = desk.settings.gSetupAlias;
  if (gRunSetupIds.empty()) {
    desk.user.ShowMessage(fmt::format("You must first create a new transfer {}.", alias),
                          Icon::kExclamation);
    return false;
  }
  if (lstSetupFileNames->currentIndex() < 0) {
    desk.user.ShowMessage(fmt::format("Please select a {} name before proceeding.", alias));
    return false;
  }
  // RunSetup is given the id in the shared run status, so the present selection is written there
  // first.
  NoteSelection();
  return runtime_.RunSetup(desk.services.run.gRunSetupId);
}

void TransferWindow::RuntimeCancel() {
  if (runtime_.IsRunning()) return CancelTransfer();
  Unload();
}

void TransferWindow::Lock() {
  AddTag(tag, "SETUPID", desk.services.run.gRunSetupId);
  EnableChoice(false);
  EnableCancel(false);
  // Set after EnableCancel(false), which leaves the caption alone. The button stays disabled until
  // EnableCancel(true).
  cmdCancel->setText("Cancel");
  ShowGauge(0);
  for (QLabel* label : {lblRecordNumber, DDEexecute}) label->clear();
  if (!desk.settings.gAppSettings.RunHide) Show();
}

void TransferWindow::Unlock() {
  RemoveTag(tag, "SETUPID");
  // With this item gone, the next FillList no longer stops at the one setup and goes by the
  // remembered position instead.
  RemoveTag(tag, "DEFAULTRUN");
  EnableChoice(true);
  cmdCancel->setText("Close");
  // A cancelled run leaves the button disabled, and without this the window could not be closed
  // with it.
  cmdCancel->setEnabled(true);
  cmdCancel->setFocus();
}

void TransferWindow::EnableCancel(bool enabled) {
  cmdCancel->setEnabled(enabled);
  desk.frame().EnableStopButton(enabled);
  if (!enabled) return;
  cmdCancel->setText("Cancel");
  cmdCancel->setFocus();
}

void TransferWindow::ShowGauge(int done) {
  // The label is read back from the gauge, so both show the clamped figure: 130 gives 100%, and -5
  // gives 0%.
  gauge->setValue(std::clamp(done, 0, 100));
  ui::SetText(percent, fmt::format("{}%", gauge->value()));
}

void TransferWindow::ShowRecord(int64_t number, std::optional<int64_t> count) {
  ui::SetText(lblRecordNumber,
              count ? fmt::format("{} of {}", number, *count) : std::to_string(number));
}

void TransferWindow::Form_Load() {
  RuntimeStart();
  FormCenterMain();
  dde_link_.emplace(desk.forms, [this](std::string_view command) { LinkExecute(command); });
}

// As the main window it goes only with the program, which may decline to end.
bool TransferWindow::Form_Unload() {
  // The ENDING flag skips both refusals, so the window can go when the program does. Without it, a
  // run under way is asked to cancel, and the main window passes the request on to EndProgram; in
  // both cases the window stays.
  if (!HasFlag(tag, "ENDING")) {
    if (runtime_.IsRunning()) {
      CancelTransfer();
      return false;
    }
    if (IsMainWindow()) {
      desk.user.EndProgram();
      return false;
    }
  }
  dde_link_.reset();
  desk.services.ChooseRunSetup({});
  return true;
}

// Makes the window ready for a choice.
void TransferWindow::RuntimeStart() {
  // This also runs each time the window is activated, and going on during a run would replace its
  // progress with "Ready".
  if (runtime_.IsRunning()) return;
  desk.settings.gSetupAlias = tables_.library().Parameters().SetupAlias();
  ui::SetText(lblSetup, desk.settings.gSetupAlias + ":");
  ui::SetText(lblLibrary, tables_.library().gLibraryFile.text());
  desk.frame().EnableRunItem(true);

  ShowStatus("Ready");
  gauge->setValue(0);
  for (QLabel* label : {percent, DDEexecute}) label->clear();
  cmdOptions->setEnabled(lstSetupFileNames->currentIndex() >= 0);
  lstSetupFileNames->setFocus();
}

void TransferWindow::ShowOptions() {
  const int index = lstSetupFileNames->currentIndex();
  if (index < 0) return;
  desk.services.ChooseRunSetup(gRunSetupIds[index]);
  AddTag(tag, "SETUPID", gRunSetupIds[index]);
  ShowTableOptions(desk, tables_, gRunSetupIds[index]);
}

void TransferWindow::CancelTransfer() {
  desk.services.AskToCancelRun();
  // Disabled so that the user cannot ask twice; Unlock enables it again.
  EnableCancel(false);
  cmdCancel->setText("Close");
}

void TransferWindow::LinkExecute(std::string_view command) {
  // Upper case makes "[end]" work like "[END]". Other commands are displayed and have no further
  // effect here.
  const std::string upper = Upper(command);
  ui::SetText(DDEexecute, upper);
  if (Contains(upper, "[END]")) runtime_.End();
}

void TransferWindow::FillList() {
  const Hourglass hourglass(desk.user);
  const std::string default_run = GetTag(tag, "DEFAULTRUN");
  // Read before SetItems replaces the entries.
  const int remembered = lstSetupFileNames->currentIndex();

  std::vector<std::string> names;
  std::vector<std::string> ids;
  for (const SetupIdentity& setup : RunnableSetups(desk, tables_.library(), default_run)) {
    names.push_back(setup.name);
    ids.push_back(setup.id);
  }
  ui::SetItems(lstSetupFileNames, names);
  // The ids must be in place before anything is selected, because NoteSelection uses the list
  // index to look them up.
  gRunSetupIds = std::move(ids);

  if (!default_run.empty()) {
    SelectSetup(default_run);
  } else {
    // The position is kept, not the name. If entry 5 was selected and only 3 entries remain, the
    // first is taken; -1, for no selection, stays -1.
    lstSetupFileNames->setCurrentIndex(remembered < lstSetupFileNames->count() ? remembered : 0);
  }
  NoteSelection();
}

void TransferWindow::NoteSelection() {
  const int index = lstSetupFileNames->currentIndex();
  cmdOptions->setEnabled(index >= 0);
  if (index >= 0) desk.services.ChooseRunSetup(gRunSetupIds[index]);
}

void TransferWindow::EnableChoice(bool enabled) {
  for (QPushButton* button : {cmdOk, cmdOptions, cmdHelp}) button->setEnabled(enabled);
  lstSetupFileNames->setEnabled(enabled);
  // Lock and Unlock are reached through LoadTransferWindow, which fills an empty gMainForm, so
  // there is a main window here. It may be this same window, which is then handled twice.
  for (ui::Form* window : {static_cast<ui::Form*>(this), desk.gMainForm.data()}) {
    enabled ? window->EnableCloseMenu() : window->DisableCloseMenu();
  }
}

}  // namespace qv
