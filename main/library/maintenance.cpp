// Repairing, compacting and backing up the library's file.

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/common/file_names.h"
#include "main/library/library.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// A repair gives back a library, or leaves the file as it was: what the salvage could not save of
// the library's own tables is made again, as a new library has it.
std::optional<std::vector<std::string>> RepairFile(Services& services, const Path& file) {
  try {
    const Hourglass hourglass(services.user);
    std::vector<std::string> made;
    services.engine.RepairDatabase(
        file, [&](const Path& saved) { made = CompleteLibrary(services.engine, saved); });
    return made;
  } catch (const Error& error) {
    services.user.ShowMessage(fmt::format(
        "{} Try exiting the program, re-load and then run repair again.", error.what()));
    return std::nullopt;
  }
}

std::string RepairReport(db::Database& library, const std::vector<std::string>& made) {
  std::string report = "Repair complete.";
  if (!made.empty()) {
    report += fmt::format("\rThese tables were lost, and are made again: {}.", Join(made, ", "));
  }
  std::vector<std::string> unplaced = library.TableNames();
  std::erase_if(unplaced, [](const std::string& table) {
    return !StartsWithNoCase(table, "lost_and_found");
  });
  if (!unplaced.empty()) {
    report +=
        fmt::format("\rRecords whose table could not be told are kept in the library's tables {}.",
                    Join(unplaced, ", "));
  }
  return report;
}

// Throws when this program or another has the file open. Only a file that nobody has open holds the
// whole database, and can be replaced without harm.
void RequireUnused(db::Engine& engine, const Path& file) {
  if (engine.OpenDatabase({.name = file.text(), .exclusive = true}).use_count() > 1) {
    throw Error(db::kLockedHere, fmt::format("'{}' is still open.", file.text()));
  }
}

// The work sees the file alone. Closing would copy the log back too, but say nothing where that
// failed, and the log that a killed program left would be missed.
void WhileClosed(Library& library, const std::function<void()>& work) {
  library.CopyLogBack();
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
  const std::optional<std::vector<std::string>> made = RepairFile(services_, gLibraryFile);
  bool repaired = made.has_value();
  if (repaired || was_open) {
    repaired &= services_.Attempt("RepairLibrary", [&] { OpenSystemFiles(); }) == Outcome::kDone;
  }
  user.SetStatusLine("Ready");
  if (repaired && !question.empty()) {
    user.ShowMessage(RepairReport(*gLibraryDb, *made), Icon::kInformation);
  }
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

void Library::CreateLike(const Path& file, std::string_view locale) {
  CreateLibraryLike(services_.engine, *gLibraryDb, file, locale);
}

void Library::RequireTable(std::string_view name) const { gLibraryDb->OpenTable(name); }

}  // namespace qv
