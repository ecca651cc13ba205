/*
 * Leads the editor's run and stop commands to the Transfer window. The choice of setup travels in
 * the DEFAULTRUN item of that window's tag, which is written or taken out before SetupFileNames is
 * called and the window is shown. The toolbar command falls back from a setup already chosen there
 * to the editor's current window, and then to an open choice.
 */
#include "main/editor/running.h"

#include <fmt/format.h>

#include <string>

#include "main/common/tag.h"
#include "main/editor/mapping_window.h"
#include "main/editor/saved_setups.h"

namespace qv {
namespace {

// Empty when nothing is missing.
std::string WhatIsMissing(const MappingWindow& window) {
  // The checks go in the order of the work, and only the first gap is reported: with neither table
  // present the user is asked for the source alone.
  if (window.list(Side::kSource).empty()) return "Please insert a source table first.";
  if (window.list(Side::kDestination).empty()) return "Please insert a destination table first.";
  if (window.grid().links().empty()) return "Please link one or more fields first.";
  return "";
}

// False when the user would rather not run it after all.
bool OfferToSave(MappingWindow& window) {
  const Answer answer = window.desk.user.Ask(
      {.text = fmt::format("Save {} before {}", window.desk.settings.gSetupAlias,
                           window.setup().IsExport() ? "exporting?" : "importing?"),
       .icon = Icon::kQuestion,
       .title = "Question",
       .buttons = Buttons::kYesNoCancel});
  if (answer == Answer::kYes) SetupSaveAs(window);
  // Only Cancel stops the run. After No it goes on with the setup still unsaved.
  return answer != Answer::kCancel;
}

}  // namespace

void ChooseSetupToRun(Editor& editor) {
  TransferWindow& transfer = editor.runtime.LoadTransferWindow();
  // An earlier RunFromEditor may have left its setup's name in the tag, which would otherwise
  // still stand as the choice.
  RemoveTag(transfer.tag, "DEFAULTRUN");
  transfer.SetupFileNames();
  transfer.Show();
}

void RunFromEditor(MappingWindow& window) {
  if (const std::string missing = WhatIsMissing(window); !missing.empty()) {
    return window.desk.user.ShowMessage(missing, Icon::kExclamation);
  }
  if (window.setup().unsaved && !OfferToSave(window)) return;

  // Saving into another library has put the copy's window in the place of this one.
  const MappingWindow* chosen = window.is_loaded() ? &window : window.editor.gSetupForm();
  if (!chosen) return;
  TransferWindow& transfer = window.editor.runtime.LoadTransferWindow();
  AddTag(transfer.tag, "DEFAULTRUN", chosen->setup().setup_name);
  transfer.SetupFileNames();
  transfer.Show();
}

void RunFromToolbar(Editor& editor) {
  if (!editor.desk.services.run.gRunSetupId.empty()) {
    editor.runtime.LoadTransferWindow().RuntimeOk();
  } else if (MappingWindow* window = editor.gSetupForm()) {
    RunFromEditor(*window);
  } else {
    ChooseSetupToRun(editor);
  }
}

void StopRun(Editor& editor) { editor.runtime.LoadTransferWindow().RuntimeCancel(); }

}  // namespace qv
