#include "main/app/first_library.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include "main/app/configuration.h"
#include "main/common/ini.h"
#include "main/dialogs/open_library.h"
#include "main/library/library.h"
#include "main/library/library_file.h"
#include "platform/database/errors.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

struct LibraryChoice {
  Path file;
  bool is_news = false;  // to the INI file
};

[[noreturn]] void GiveUp(User& user, std::string text, Icon icon, std::string title = "Notice") {
  user.ShowMessage(std::move(text), icon, std::move(title));
  throw Abandoned();
}

LibraryChoice AskForAnother(Desk& desk, const Path& missing) {
  desk.user.ShowMessage(
      Upper(missing.text()) +
          "\rCannot find library file. Please select a correct Library path and name.",
      Icon::kExclamation, "Error");
  while (true) {
    const std::optional<Path> file = AskLibraryFile(desk);
    if (!file) throw Abandoned();
    if (IsLibrary(desk.services.engine, *file)) return {Locate(*file), true};
    desk.user.ShowMessage(
        fmt::format("{}' is not a valid {} library.", file->text(), desk.settings.gSetupAlias),
        Icon::kExclamation);
  }
}

// The default library never stands in for one that the command text names: it might well hold
// another setup of the name that is to be run.
LibraryChoice FindLibrary(Desk& desk) {
  std::optional<std::string> named = CommandArgument(desk.services, "[LIB(");
  if (!named) named = CommandArgument(desk.services, "[LIBRARY(");
  const Path& home = desk.settings.gAppPath;

  const Path file = named ? *named : ReadDefault(desk.services, "Library");
  if ((named || file.IsAbsolute()) && IsFile(file)) return {Locate(file)};
  if (!file.IsAbsolute() && IsFile(home / file.text())) return {Locate(home / file.text())};
  if (!named && IsFile(home / kDefaultLibrary)) return {Locate(home / kDefaultLibrary), true};
  return AskForAnother(desk, file.IsAbsolute() || named ? file : home / file.text());
}

std::optional<Error> TryToOpen(Library& library, const Path& file) {
  try {
    library.Open(file);
    return std::nullopt;
  } catch (const Error& error) {
    return error;
  }
}

void AskToTryAgain(User& user, const Path& file) {
  const std::string question = fmt::format(
      "Unable to open library file '{}'.  Make sure it is not opened exclusively in another "
      "application.  Try again? ",
      file.text());
  if (!user.Confirm(question, "Notice", Icon::kExclamation)) throw Abandoned();
}

void RepairAndOpen(Desk& desk, Library& library, const Path& file, const Error& error) {
  library.gLibraryFile = file;
  if (!library.RepairLibrary(fmt::format(
          "I am unable to open library file: {}. (Error: {})  Should I attempt to repair the "
          "library?",
          file.text(), error.what()))) {
    GiveUp(desk.user, "Sorry, cannot load application.", Icon::kInformation);
  }
  if (TryToOpen(library, file)) {
    GiveUp(desk.user,
           "I am still unable to open library file!  Verify path is correct or restore backup.",
           Icon::kExclamation);
  }
}

void Open(Desk& desk, Library& library, LibraryChoice& choice) {
  while (true) {
    const std::optional<Error> error = TryToOpen(library, choice.file);
    if (!error) return;
    switch (error->number()) {
      case db::kInvalidPath:
        choice = AskForAnother(desk, choice.file);
        break;
      case db::kLoginRefused:
        throw Abandoned();
      case db::kReservedError:
        AskToTryAgain(desk.user, choice.file);
        break;
      default:
        return RepairAndOpen(desk, library, choice.file, *error);
    }
  }
}

void RequireTables(Desk& desk, const Library& library) {
  try {
    library.RequireTable("qvTables");
  } catch (const Error&) {
    GiveUp(desk.user,
           Upper(library.gLibraryFile.text()) +
               "\rLibrary file is invalid.  Please check path and make sure correct file was "
               "specified.",
           Icon::kExclamation, "Error");
  }
}

// A library that has lost some of its own tables is offered the repair that makes them again.
void RequireSystemTables(Desk& desk, Library& library) {
  try {
    library.OpenSystemFiles();
  } catch (const Error& error) {
    if (error.number() != db::kTableNotFound) throw;
    RepairAndOpen(desk, library, library.gLibraryFile, error);
  }
}

}  // namespace

void OpenFirstLibrary(Desk& desk, Library& library) {
  LibraryChoice choice = FindLibrary(desk);
  Open(desk, library, choice);
  RequireTables(desk, library);
  RequireSystemTables(desk, library);
  if (!choice.is_news) return;
  // Where the INI file may not be changed, the next start finds the same library again, or asks.
  try {
    SetIniValue(desk.settings.gIniFile, "[DEFAULTS]", "Library", choice.file.text());
  } catch (const Error&) {
  }
}

}  // namespace qv
