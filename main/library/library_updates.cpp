#include "main/library/library_updates.h"

#include <fmt/format.h>

#include "main/library/upgrade/steps.h"
#include "platform/system/file.h"

namespace qv {
namespace {

constexpr std::string_view kLabel = "LibraryUpdates";

// Beside the library, under a name that nothing has yet: an earlier backup there is kept.
Path BackupFile(const Path& library_file) {
  Path backup = library_file.WithExtension("OLD");
  for (int number = 2; IsFile(backup) || IsSameFile(backup, library_file); ++number) {
    backup = library_file.WithExtension(fmt::format("{}.OLD", number));
  }
  return backup;
}

bool AgreesToMajorUpgrade(const Library& library, const Path& backup) {
  Services& services = library.services();
  const bool agreed = services.user.Confirm(
      fmt::format(
          "Your {} library is about to be updated to the current version.  Once updated, your "
          "library will no longer be compatible with earlier versions of Quorvel.  This may take a "
          "minute or two to process.  Your current {} will be backed up to {}. Continue?",
          services.settings.gSetupAlias, library.gLibraryFile.FileName(), backup.FileName()),
      "Notice", Icon::kInformation);
  // Only a person may agree, and none was asked.
  if (!agreed && !services.user.attended()) {
    services.user.ShowMessage(
        fmt::format("Nobody is there to agree, so {} stays as it was.  Start Quorvel once with a "
                    "display and answer Yes; unattended starts can then use the library.",
                    library.gLibraryFile.text()),
        Icon::kInformation);
  }
  return agreed;
}

// What cannot be part of the transaction comes first.
void Prepare(upgrade::Upgrade& upgrade) {
  Library& library = upgrade.library;
  Services& services = library.services();
  if (upgrade.major) {
    const Path backup = BackupFile(library.gLibraryFile);
    const auto back_up = [&] { library.BackUp(backup); };
    if (!AgreesToMajorUpgrade(library, backup) ||
        services.Attempt(kLabel, back_up) != Outcome::kDone) {
      services.user.EndProgram();
      throw Abandoned();
    }
  }
  if (upgrade.VersionIsBelow(upgrade::kLongAliasVersion)) {
    // A library that could not be repaired is not changed further; the repair has told why.
    if (!library.RepairLibrary("")) throw Abandoned();
    services.user.SetStatusLine(
        fmt::format("Updating library file to version {}.", services.settings.gVersion));
  }
}

void RunSteps(upgrade::Upgrade& upgrade) {
  Services& services = upgrade.library.services();
  db::Transaction all_steps(services.engine);
  for (const upgrade::Step& step : upgrade::Steps()) {
    services.Step(kLabel, [&] {
      if (!step.is_due(upgrade)) return;
      db::Transaction one_step(services.engine);
      upgrade.ChangeColumns(step.columns);
      if (step.change_rows != nullptr) step.change_rows(upgrade);
      one_step.Commit();
    });
  }
  all_steps.Commit();
}

}  // namespace

bool LibraryUpdates(Library& library) {
  Services& services = library.services();
  const Hourglass hourglass(services.user);
  const Outcome outcome = services.Attempt(kLabel, [&] {
    library.OpenSystemFiles();
    upgrade::Upgrade upgrade(library);
    Prepare(upgrade);
    RunSteps(upgrade);
    library.SyncSystemFiles();  // an upgrade that the disk did not keep has not succeeded
    library.LoadDrivers();
  });
  if (!services.settings.IsRuntime()) services.user.SetStatusLine("Ready");
  return outcome == Outcome::kDone;
}

}  // namespace qv
