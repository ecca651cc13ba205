// Repairing, compacting and backing up the library's file.

#include <fmt/format.h>

#include <functional>

#include "main/common/file_names.h"
#include "main/library/library.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv {
namespace {

bool RepairFile(Services& services, const Path& file) {
  try {
    const Hourglass hourglass(services.user);
    services.engine.RepairDatabase(file);
    return true;
  } catch (const Error& error) {
    services.user.ShowMessage(fmt::format(
        "{} Try exiting the program, re-load and then run repair again.", error.what()));
    return false;
  }
}

// Throws when this program or another has the file open. Only a file that nobody has open holds the
// whole database, and can be replaced without harm.
void RequireUnused(db::Engine& engine, const Path& file) {
  if (engine.OpenDatabase({.name = file.text(), .exclusive = true}).use_count() > 1) {
    throw Error(db::kLockedHere, fmt::format("'{}' is still open.", file.text()));
  }
}

void WhileClosed(Library& library, const std::function<void()>& work) {
  library.CloseSystemFiles();
  try {
    RequireUnused(library.services().engine, library.gLibraryFile);
    work();
  } catch (const Error&) {
    library.OpenSystemFiles();
    throw;
  }
  library.OpenSystemFiles();
}

}  // namespace

bool Library::RepairLibrary(const std::string& question) {
  User& user = services_.user;
  if (!question.empty()) {
    const Box box{question, Icon::kQuestion, "Confirm", Buttons::kYesNo, /*default_button=*/1};
    if (user.Ask(box) != Answer::kYes) return false;
    user.SetStatusLine("Repairing...");
  }
  const bool was_open = DbIsOpen();
  user.CloseAllForms();
  CloseSystemFiles();
  bool repaired = RepairFile(services_, gLibraryFile);
  if (repaired || was_open) {
    repaired &= services_.Attempt("RepairLibrary", [&] { OpenSystemFiles(); }) == Outcome::kDone;
  }
  user.SetStatusLine("Ready");
  if (repaired && !question.empty()) user.ShowMessage("Repair complete.", Icon::kInformation);
  return repaired;
}

void Library::Compact() {
  WhileClosed(*this, [&] {
    // Beside the file, so that it can take its place in one step.
    const Path compacted = Unique(Path(Locate(gLibraryFile)).Parent()).WithExtension("tmp");
    services_.engine.CompactDatabase(gLibraryFile, compacted);
    try {
      RequireUnused(services_.engine, gLibraryFile);
      RenameFile(compacted, gLibraryFile);
    } catch (const Error&) {
      RemoveFile(compacted);
      throw;
    }
  });
}

void Library::BackUp(const Path& copy) {
  WhileClosed(*this, [&] { CopyFile(gLibraryFile, copy); });
}

}  // namespace qv
