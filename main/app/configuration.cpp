/*
 * Chooses the program's INI file and turns its entries and the command text into Settings.
 * ChooseProgramIni comes first, because it sets gIniFile, from which the other functions read. A
 * missing INI file or an unknown language shows a message and throws Abandoned; a bad help file or
 * temporary directory only leads to a message or a fallback. NoteApplicationPath and
 * MendBtrieveOptions write to INI files, and the program goes on if that fails.
 */
#include "main/app/configuration.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "main/common/ini.h"
#include "main/common/tag.h"
#include "platform/system/directories.h"
#include "platform/system/encoding.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// The names must be in upper case: ReadLocale converts the setting to upper case and LocaleOf
// compares exactly.
constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
    {"GENERAL", ";LANGID=0x0809;CP=1252;COUNTRY=0"},
    {"SPANISH", ";LANGID=0x040A;CP=1252;COUNTRY=0"},
    {"DUTCH", ";LANGID=0x0413;CP=1252;COUNTRY=0"},
    {"SWEDISH/FINNISH", ";LANGID=0x040C;CP=1252;COUNTRY=0"},
    {"NORWEGIAN", ";LANGID=0x0414;CP=1252;COUNTRY=0"},
    {"ICELANDIC", ";LANGID=0x040F;CP=1252;COUNTRY=0"},
    {"NORDIC", ";LANGID=0x041D;CP=1252;COUNTRY=0"},
};

Path NamedIni(Services& services, std::string_view program_name) {
  const Settings& settings = services.settings;
  // A name on the command line is taken as it stands if that file exists, and otherwise looked for
  // in the program directory. If it is in neither place it is returned unchanged, so that the
  // error message shows what was typed.
  if (const auto named = CommandArgument(services, "[INI(")) {
    const Path at_home = settings.gAppPath / *named;
    return !IsFile(*named) && IsFile(at_home) ? at_home : Path(*named);
  }
  const bool runtime_build = settings.IsRuntime() && ContainsNoCase(program_name, "QRUNTIME");
  return settings.gAppPath / (runtime_build ? "qruntime.ini" : kProgramIni);
}

// The key holds a code of Windows-1252, as the host's messages are in that.
void ReadCharacter(Services& services, std::string_view key, std::string& character) {
  // A code outside 1 to 255 leaves the character as it was. The code 206, for example, becomes the
  // byte 0xCE, which is then decoded from Windows-1252.
  const int code = IntVal(ReadDefault(services, key));
  if (code > 0 && code < 256)
    character = CodePage::Windows1252().Decode(std::string(1, static_cast<char>(code)));
}

void ReadLocale(Services& services) {
  Settings& settings = services.settings;
  const std::string language = Upper(ReadDefault(services, "DB_Language"));
  if (const auto locale = LocaleOf(language)) {
    settings.gDbLanguage = *locale;
    return;
  }
  const std::string& file = settings.gIniFile.text();
  services.user.ShowMessage(
      language.empty() ? fmt::format("DB_LANGUAGE setting in {} is missing!  Please add this and "
                                     "any other necessary entries to your INI file.",
                                     file)
                       : fmt::format("DB_LANGUAGE={} in {} is incorrect.", language, file),
      Icon::kStop, "Error");
  throw Abandoned();
}

// Appending makes the file without harming one that somebody else has put there.
bool IsWritable(const Path& directory) {
  try {
    File(directory / "qvtmp00.tmp", File::Mode::kAppend).Close();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Returns the new option text, or nothing if the old one can stay: it has no /t: option, or the
// file named there exists. Empty options are replaced by a complete set.
std::optional<std::string> MendedOptions(const std::string& options, const Path& transactions) {
  if (options.empty()) return "/m:64 /p:4096 /b:16 /f:20 /l:40 /n:12 /t:" + transactions.text();
  // npos is the largest value, so the minimum is the spelling that was found first, or npos if
  // there is neither.
  const size_t option = std::min(options.find("/t:"), options.find("/T:"));
  if (option == std::string::npos) return std::nullopt;

  // A "/" may be part of the path, so the next option is known by the blank before it.
  const size_t start = option + 3;
  // In "/m:64 /t:C:\old.trn /b:16" the option is at 6, the path starts at 9 and ends at the blank
  // before "/b:". The parts around it are kept, giving "/m:64 /t:" with the new path and then
  // "/b:16". For a last option the end is the size of the text.
  const size_t end = std::min(options.find(" /", start), options.size());
  if (IsFile(TrimRight(options.substr(start, end - start)))) return std::nullopt;
  return fmt::format("{}/t:{} {}", options.substr(0, option), transactions.text(),
                     TrimLeft(std::string_view(options).substr(end)));
}

}  // namespace

std::string ReadDefault(Services& services, std::string_view key) {
  return qvReadINI(services.user, services.settings.gIniFile, "DEFAULTS", key);
}

// The keyword must end with its opening parenthesis, since the last character is always cut off:
// "[INI(" is searched for as it is and then passed on as "INI". The search respects case and takes
// the first place found.
std::optional<std::string> CommandArgument(Services& services, std::string_view keyword) {
  const std::string_view command = services.settings.gCommandLine;
  const size_t place = command.find(keyword);
  if (place == std::string_view::npos) return std::nullopt;
  if (keyword.starts_with('[')) keyword.remove_prefix(1);
  keyword.remove_suffix(1);
  return KeywordArg(command.substr(place), keyword, "()", &services.user);
}

void ChooseProgramIni(Services& services, std::string_view program_name) {
  const Path named = NamedIni(services, program_name);
  // If the full path fails, the bare file name is tried, which means the current directory.
  const Path file = IsFile(named) ? named : Path(named.FileName());
  if (!IsFile(file)) {
    services.user.ShowMessage(
        named.text() + "\rCannot open file.  File not found.\r\rPlease verify path and file name.",
        Icon::kExclamation, "Error");
    throw Abandoned();
  }
  services.settings.gIniFile = Locate(file);
  services.engine.SetSettingsFile(services.settings.gIniFile);
}

void ReadSettings(Services& services) {
  Settings& settings = services.settings;
  // A value of 0 keeps the timeout that was set before.
  if (const int timeout = IntVal(ReadDefault(services, "APItimeout"))) {
    settings.gApiTimeout = timeout;
  }
  ReadCharacter(services, "APIDelimiter", settings.gApiDelimiter);
  ReadCharacter(services, "APISurroundChar", settings.gApiSurroundChar);
  // The INI file can switch the dictionary on, but cannot switch off what was already on.
  settings.gDictionaryOn |= ReadINI("defaults", "Dictionary", settings.gIniFile) == "ON";
  ReadLocale(services);
}

db::Login ReadLogin(Services& services) {
  const db::Login given{CommandArgument(services, "USER(").value_or(""),
                        CommandArgument(services, "PW(").value_or("")};
  // One of the two on the command line is enough to ignore the INI file for both, so a user from
  // one source is never paired with a password from the other. USER( without PW( thus means an
  // empty password.
  if (!given.user.empty() || !given.password.empty()) return given;
  const auto option = [&](std::string_view key) {
    return qvReadINI(services.user, services.settings.gIniFile, "Options", key);
  };
  return {option("AccessUserName"), option("AccessPassword")};
}

std::optional<std::string_view> LocaleOf(std::string_view language) {
  for (const auto& [name, locale] : kLocales) {
    if (name == language) return locale;
  }
  return std::nullopt;
}

// Only a record for whoever reads the file: the program directory is always the one it runs from,
// so an INI file that may not be changed keeps the old value.
void NoteApplicationPath(Services& services) {
  const Settings& settings = services.settings;
  // Comparing without regard to case avoids a write when the path is already noted.
  if (EqualsNoCase(ReadDefault(services, "ApplicationPath"), settings.gAppPath.text())) return;
  try {
    SetIniValue(settings.gIniFile, "[DEFAULTS]", "ApplicationPath", settings.gAppPath.text());
  } catch (const Error&) {
  }
}

void ChooseTemppath(Services& services) {
  Path directory = ReadDefault(services, "Temppath");
  // TEMP is used only if the entry is empty. An entry that cannot be written to leads straight to
  // the program directory.
  if (directory.empty()) directory = Environment("TEMP");
  const bool usable = !directory.empty() && IsWritable(directory);
  services.settings.gTemppath = usable ? directory : services.settings.gAppPath;
}

void ChooseHelpFile(Services& services) {
  Settings& settings = services.settings;
  // Any value except OFF, and also a missing entry, leaves the context numbers on.
  settings.gHelpContextIds = !EqualsNoCase(ReadDefault(services, "HelpContextIDs"), "OFF");
  const std::string name = ReadDefault(services, "HelpFile");
  if (name.empty()) return;
  const Path file = settings.gAppPath / name;
  if (IsFile(file)) {
    // Stores the name as written in the INI file, not the full path that was checked. When the
    // file is missing, the earlier setting stays.
    settings.gHelpFile = name;
  } else {
    services.user.ShowMessage(file.text() + "\rHelp file not found.", Icon::kExclamation, "Error");
  }
}

void MendBtrieveOptions(const Settings& settings) {
  const std::string driver = ReadINI("Installable ISAMs", "BTRIEVE", settings.gIniFile);
  const Path transactions = settings.gAppPath.text() + "\\BTRIEVE.TRN";
  // Without an active driver entry there is nothing to mend, and a leading ";" marks the entry as
  // disabled. The transaction file must exist, or the new option would point to nothing.
  if (driver.empty() || driver.starts_with(';') || !IsFile(transactions)) return;

  const Path win_ini = settings.gAppPath / "WIN.INI";
  if (const auto options = MendedOptions(ReadINI("BTRIEVE", "Options", win_ini), transactions)) {
    // A write that fails leaves the old path, which the next start finds and mends again.
    WriteINI("BTRIEVE", "Options", *options, win_ini);
  }
}

}  // namespace qv
