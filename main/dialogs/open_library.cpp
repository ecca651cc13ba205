/*
 * Lets the user pick a library file and moves the running program over to it. The two steps are
 * separate: the dialog only yields a path, and the switch tests that path before it changes
 * anything.
 */
#include "main/dialogs/open_library.h"

#include <utility>

#include "main/common/ini.h"
#include "main/engine/run.h"
#include "main/library/library_updates.h"
#include "platform/forms/boxes.h"
#include "platform/system/file.h"

namespace qv {

std::optional<Path> AskLibraryFile(Desk& desk, std::string title) {
  // The path need not exist to be chosen here, so it has to pass OpenLibrary's own test.
  return ui::FileDialog(desk.forms, {.title = std::move(title),
                                     .filter = "Libraries (*.MDB)|*.MDB|All Files (*.*)|*.*",
                                     .default_extension = "MDB",
                                     .directory = desk.settings.gAppPath,
                                     .must_exist = false});
}

bool OpenLibrary(Desk& desk, Library& library, Run& run, const Path& file, const ui::Form* keep) {
  if (!IsLibrary(desk.services.engine, file)) return false;
  const std::string located = Locate(file);
  SetIniValue(desk.settings.gIniFile, "[DEFAULTS]", "LIBRARY", located);
  desk.CloseAllForms(keep);
  // The old library is synchronized and closed before the new one is opened and brought up to
  // date.
  library.SyncSystemFiles();
  library.CloseSystemFiles();
  library.Open(located);
  LibraryUpdates(library);
  run.MarkLookupsStale();
  return true;
}

}  // namespace qv
