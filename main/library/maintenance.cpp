// Repairing and compacting the library's file.

#include <fmt/format.h>

#include "main/common/file_names.h"
#include "main/library/library.h"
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

// The copy is made beside the file, so that it can take its place in one step.
void CompactFile(db::Engine& engine, const Path& file) {
  const Path compacted = Unique(Path(Locate(file)).Parent()).WithExtension("tmp");
  engine.CompactDatabase(file, compacted);
  RenameFile(compacted, file);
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
  CloseSystemFiles();
  try {
    CompactFile(services_.engine, gLibraryFile);
  } catch (const Error&) {
    OpenSystemFiles();
    throw;
  }
  OpenSystemFiles();
}

}  // namespace qv
