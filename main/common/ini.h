// The two ways in which the program reads and writes INI files.

#pragma once

#include <string>
#include <string_view>

#include "platform/system/path.h"

namespace qv {

class User;

// By exact section and key. A missing file reads as empty and is created by a write.
std::string ReadINI(std::string_view section, std::string_view key, const Path& file);
// False, with the file as it was, where it cannot be written: a program INI may be read-only, or
// shared by users who may not change it. The program's own state, which it can do without, is
// written so.
bool WriteINI(std::string_view section, std::string_view key, std::string_view value,
              const Path& file);
// For a setting that the user has chosen, which must not be lost unsaid: this throws the Error that
// names the file.
void StoreINI(std::string_view section, std::string_view key, std::string_view value,
              const Path& file);
// An empty key removes the whole section.
void DeleteINI(std::string_view section, std::string_view key, const Path& file);

// The lenient pair: a line matches when what stands before its "=" merely contains the section or
// the key, and the last match wins. A ";" begins a comment. The reader tells the user of a missing
// file.
std::string qvReadINI(User& user, const Path& file, std::string_view section, std::string_view key);
void SetIniValue(const Path& file, std::string_view header, std::string_view key,
                 std::string_view value);

}  // namespace qv
