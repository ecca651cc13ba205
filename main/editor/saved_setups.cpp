/*
 * Opens setups in mapping windows and saves them, either by giving a new name in place or by
 * making a copy. The dialogs yield an identity or a name, the host is told of it, and the window
 * is then refreshed or replaced through SetupLoad. Since the save dialog can switch the open
 * library and close the window, what belongs to the original is noted before the dialog runs.
 */
#include "main/editor/saved_setups.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/editor/mapping_window.h"
#include "main/editor/open_dialog.h"
#include "main/library/copy_setup.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void OpenWindow(Editor& editor, std::string_view setup_id) {
  SetupLoad(editor, setup_id, fmt::format("Opening {}...", editor.desk.settings.gSetupAlias));
}

void NameInPlace(MappingWindow& window, const std::string& name) {
  Desk& desk = window.desk;
  const SetupRow& setup = window.setup();
  const Hourglass hourglass(desk.user);
  // Runs on every way out, so an exception from the host or the library doesn't leave "Saving" in
  // the status bar.
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.user.SetStatusLine(fmt::format("Saving '{}'...", Upper(setup.setup_name)));
  desk.host.EventSaveTransferSetup({setup.setup_id, name, setup.transfer_type});
  NameSetup(window.editor.library, setup.setup_id, name);
  window.Refresh();
}

}  // namespace

void SetupOpen(Editor& editor) {
  Desk& desk = editor.desk;
  desk.UnloadBlankForms();
  const std::optional<SetupIdentity> setup =
      OpenDialog::AskToOpen(desk, editor.library, editor.runtime.run());
  // The host has the last word: when its event handler answers false, no window is opened.
  if (setup && desk.host.EventOpenTransferSetup(*setup)) OpenWindow(editor, setup->id);
}

MappingWindow& SetupLoad(Editor& editor, std::string_view setup_id, std::string_view status) {
  Desk& desk = editor.desk;
  const Hourglass hourglass(desk.user);
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.user.SetStatusLine(status);
  MappingWindow& window = desk.forms.Open<MappingWindow>(
      editor, editor.library.tblSetupHeader.Get({{&SetupRow::setup_id, setup_id}}));
  window.Show();
  return window;
}

void SetupSaveAs(MappingWindow& window, Libraries libraries) {
  Desk& desk = window.desk;
  desk.UnloadBlankForms();
  // Stays set until the function returns by whichever path, the dialog and the closing of the
  // window included.
  const ScopedValue saving(window.saving, true);
  // These two are copies, not references. After the dialog the open library may be a different
  // one, and SaveCopy needs the file and identity the setup came from.
  const SetupIdentity original = window.identity();
  const Path library_file = window.editor.library.gLibraryFile;
  const std::optional<std::string> name = OpenDialog::AskToSave(
      desk, window.editor.library, window.editor.runtime.run(), original, libraries);
  if (!name) return;
  // Naming in place is only for a setup that is still unsaved and whose library is still the open
  // one. A setup saved before as "A" and now named "B" takes the path below: "A" stays and "B" is
  // a copy.
  if (window.setup().unsaved && IsSameFile(library_file, window.editor.library.gLibraryFile)) {
    NameInPlace(window, *name);
    // A look into another library has closed the window.
    if (!window.is_loaded()) OpenWindow(window.editor, original.id);
    return;
  }

  const std::optional<SetupIdentity> copy =
      SaveCopy(desk, window.editor.library, library_file, original, *name);
  if (!copy) return;
  // The old window goes only once the copy exists, so a failed copy returns above without
  // unloading it.
  window.Unload();
  OpenWindow(window.editor, copy->id);
  desk.user.ShowMessage(
      fmt::format("A copy of '{}' has been saved as '{}'", Upper(original.name), Upper(*name)),
      Icon::kInformation, "Save As Complete");
}

std::optional<SetupIdentity> SaveCopy(Desk& desk, Library& library, const Path& library_file,
                                      const SetupIdentity& original, const std::string& name) {
  const Hourglass hourglass(desk.user);
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  desk.user.SetStatusLine(fmt::format("Saving copy of {} as {}...", Upper(original.name), name));
  // Filled in from within the step. It stays empty if CopySetup gives no id, and the caller then
  // gets none.
  std::optional<std::string> id;
  desk.services.Step("CopySetup", [&] {
    id = CopySetup(library, {.library_file = library_file,
                             .source_id = original.id,
                             .source_name = original.name,
                             .new_name = name});
  });
  if (!id) return std::nullopt;
  const SetupIdentity copy{*id, name, original.transfer_type};
  // The host hears of the copy after it has been stored, under the new id and name but with the
  // transfer type of the original.
  desk.host.EventSaveTransferSetup(copy);
  return copy;
}

}  // namespace qv
