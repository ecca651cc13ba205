#include "main/library/library_updates.h"

#include <fmt/format.h>

#include "main/library/upgrade/steps.h"
#include "platform/system/error.h"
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

// The file alone holds the whole library only while nobody has it open.
void BackUp(Library& library) {
  library.CloseSystemFiles();
  try {
    library.services().engine.OpenDatabase(
        {.name = library.gLibraryFile.text(), .exclusive = true});
    CopyFile(library.gLibraryFile, BackupFile(library.gLibraryFile));
  } catch (const Error&) {
    library.OpenSystemFiles();
    throw;
  }
  library.OpenSystemFiles();
}

// What cannot be part of the transaction comes first.
void Prepare(upgrade::Upgrade& upgrade) {
  Services& services = upgrade.library.services();
  if (upgrade.major) {
    const bool backed_up = AgreesToMajorUpgrade(upgrade.library) &&
                           services.Step(kLabel, [&] { BackUp(upgrade.library); });
    if (!backed_up) {
      services.user.EndProgram();
      throw Abandoned();
    }
  }
  if (upgrade.VersionIsBelow(upgrade::kLongAliasVersion)) {
    upgrade.library.RepairLibrary("");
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
