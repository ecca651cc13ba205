#include "main/library/library_updates.h"

#include <fmt/format.h>

#include "main/library/upgrade/steps.h"
#include "platform/system/file.h"

namespace qv {
namespace {

constexpr std::string_view kLabel = "LibraryUpdates";

Path BackupFile(const Path& library_file) {
  const Path backup = library_file.WithExtension("OLD");
  return IsSameFile(backup, library_file) ? library_file.WithExtension("OLD.OLD") : backup;
}

bool AgreesToMajorUpgrade(const Library& library) {
  Services& services = library.services();
  return services.user.Confirm(
      fmt::format(
          "Your {} library is about to be updated to the current version.  Once updated, your "
          "library will no longer be compatible with earlier versions of Quorvel.  This may take a "
          "minute or two to process.  Your current {} will be backed up to {}. Continue?",
          services.settings.gSetupAlias, library.gLibraryFile.FileName(),
          BackupFile(library.gLibraryFile).FileName()),
      "Notice", Icon::kInformation);
}

// What cannot be part of the transaction comes first.
void Prepare(upgrade::Upgrade& upgrade) {
  Library& library = upgrade.library;
  Services& services = library.services();
  if (upgrade.major) {
    const auto back_up = [&] { library.BackUp(BackupFile(library.gLibraryFile)); };
    if (!AgreesToMajorUpgrade(library) || services.Attempt(kLabel, back_up) != Outcome::kDone) {
      services.user.EndProgram();
      throw Abandoned();
    }
  }
  if (upgrade.VersionIsBelow(upgrade::kLongAliasVersion)) {
    library.RepairLibrary("");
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
    library.LoadDrivers();
  });
  if (!services.settings.IsRuntime()) services.user.SetStatusLine("Ready");
  return outcome == Outcome::kDone;
}

}  // namespace qv
