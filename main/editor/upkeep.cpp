/*
 * Carries out the maintenance commands: verifying a setup, compacting or repairing the library,
 * and starting the data manager. Those that work on the library file first close the tables held
 * open in the editor, which all share. Status texts are put back by scope guards, so early returns
 * and exceptions clear them too.
 */
#include "main/editor/upkeep.h"

#include <fmt/format.h>

#include <string>

#include "main/editor/mapping_window.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/verification/verification.h"
#include "platform/system/guards.h"
#include "platform/system/process.h"

namespace qv {
namespace {

constexpr char kDataManagerArgument[] = "110";

// True when compacted, false when it failed but the library is still open. The forms and then the
// files are closed before the library is compacted.
bool TryToCompact(Desk& desk, OpenTables& tables) {
  const Hourglass hourglass(desk.user);
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.CloseAllForms();
  desk.user.SetStatusLine("Compacting...");
  tables.dvCloseFiles();
  try {
    tables.library().Compact();
    return true;
  } catch (const Error&) {
    // If the failure has left the library closed, the editor can't simply carry on, so the error
    // goes up to the caller. Otherwise it becomes a plain false and a message.
    if (!tables.library().DbIsOpen()) throw;
    return false;
  }
}

}  // namespace

void VerifyActiveSetup(MappingWindow& window) {
  Desk& desk = window.desk;
  const bool usable =
      VerifySetup(window.editor.tables, window.setup().setup_id, VerifyFor::kEditor);
  // The window is refreshed whatever the result, while the closing message appears only if
  // VerifySetup answers true.
  window.Refresh();
  if (usable) desk.user.ShowMessage("Verify complete.", Icon::kInformation);
}

void CompactLibrary(Editor& editor) {
  Desk& desk = editor.desk;
  const std::string& alias = desk.settings.gSetupAlias;
  const Box question{
      .text = fmt::format("This function will compact the currently active {} library file and "
                          "remove any records that may be marked for deletion.  Continue? ",
                          alias),
      .icon = Icon::kQuestion,
      .title = "Confirm",
      .buttons = Buttons::kYesNo,
      .default_button = 1};
  // Asked before TryToCompact closes anything, so any answer but Yes leaves the windows as they
  // were.
  if (desk.user.Ask(question) != Answer::kYes) return;
  if (TryToCompact(desk, editor.tables))
    return desk.user.ShowMessage("Compaction complete.", Icon::kInformation);
  desk.user.ShowMessage(
      fmt::format("Unable to open {} library exclusively.  Try exiting {} & trying again.", alias,
                  desk.settings.gAppName));
}

void OfferRepair(Editor& editor) {
  Desk& desk = editor.desk;
  editor.tables.dvCloseFiles();
  editor.library.RepairLibrary(fmt::format(
      "This function will attempt to repair the currently active {} library.  If you have "
      "experienced a power failure, disk crash, etc. then it is possible for an open library to "
      "become corrupted.  If you think a corruption occurred, run this utility.  If you still "
      "experience problems, restore your backup or call technical support. Continue?",
      desk.settings.gSetupAlias));
}

void StartDataManager(Editor& editor) {
  Desk& desk = editor.desk;
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready."); });
  desk.CloseAllForms();
  const Path program = desk.settings.gAppPath / "datamgr";
  // The editor's windows are closed by now even if the program turns out to be running. Only the
  // second start is left out.
  if (FindProcess(program)) return;
  desk.user.SetStatusLine("Loading Data Manager...");
  try {
    Process::StartDetached(program, {kDataManagerArgument});
  } catch (const Error&) {
    desk.user.ShowMessage("Unable to load data manager.");
  }
}

}  // namespace qv
