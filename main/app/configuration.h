// The program's INI file: which one it is, and the settings in it. What is fatal is told to the
// user and throws Abandoned.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/services.h"
#include "platform/database/engine.h"

namespace qv {

inline constexpr std::string_view kProgramIni = "QUORVL.INI";
inline constexpr std::string_view kDefaultLibrary = "default.mdb";

// A key of the section DEFAULTS, by the lenient reader.
std::string ReadDefault(Services& services, std::string_view key);
// The value of a keyword of the command text, such as "[INI(" or "USER("; none without the keyword.
std::optional<std::string> CommandArgument(Services& services, std::string_view keyword);

void ChooseProgramIni(Services& services, std::string_view program_name);
// The host messages, the dictionary, the use of resources and the locale. It changes no file.
void ReadSettings(Services& services);
db::Login ReadLogin(Services& services);
// The connect string for a value of DB_Language.
std::optional<std::string_view> LocaleOf(std::string_view language);

void NoteApplicationPath(Services& services);
void ChooseTemppath(Services& services);
void ChooseHelpFile(Services& services);
// Lets the Btrieve options in WIN.INI name a transaction file that exists.
void MendBtrieveOptions(const Settings& settings);

}  // namespace qv
