#include "main/app/home.h"

#include <fmt/format.h>

#include <string>

#include "main/app/configuration.h"
#include "main/library/sample_setup.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kLanguage = "GENERAL";

// The "200" in a driver's entry marks the generation that the shipped library is made for.
constexpr std::string_view kSettings = R"([DEFAULTS]
DB_Language={language}
FONTBOLD=FALSE
Library={library}
ApplicationPath={home}

[Installable ISAMs]
dBase III=XBS200
dBase IV=XBS200
FoxPro 2.5=XBS200
Paradox 3.X=PDX200
Paradox 4.X=PDX200
Btrieve=;BTR200
)";

bool IsUnused(const Path& home) {
  return !IsDirectory(home) || (ListFiles(home).empty() && ListDirectories(home).empty());
}

void Furnish(Library& library, const Path& home, const Path& system_directory) {
  Settings& settings = library.services().settings;
  settings.gDbLanguage = *LocaleOf(kLanguage);
  MakeDirectories(home);
  CopyFile(system_directory / settings.gHelpFile, home / settings.gHelpFile);
  ReplaceFile(home / "index.btv", "");  // no index definitions, for a Btrieve directory without any

  CreateLibrary(library.services().engine, home / kDefaultLibrary, settings.gDbLanguage);
  library.Open(home / kDefaultLibrary);
  AddSampleSetup(library, home);
  library.SyncSystemFiles();
  library.CloseSystemFiles();

  // The file may come to hold a password.
  ReplaceFile(
      home / kProgramIni,
      WithCrLf(fmt::format(kSettings, fmt::arg("language", kLanguage),
                           fmt::arg("library", kDefaultLibrary), fmt::arg("home", home.text()))),
      0600);
}

}  // namespace

void FurnishHome(Library& library, const Path& system_directory) {
  const Path home = library.services().settings.gAppPath;
  if (!IsUnused(home)) return;
  try {
    Furnish(library, home, system_directory);
  } catch (const Error& error) {
    library.CloseSystemFiles();
    if (IsDirectory(home)) {
      for (const std::string& name : ListFiles(home)) RemoveFile(home / name);
    }
    throw Error(error.number(), fmt::format("Unable to set up the home directory {}.\r{}",
                                            home.text(), error.what()));
  }
}

}  // namespace qv
