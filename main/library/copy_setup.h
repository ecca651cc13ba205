// Naming a setup, and copying one within the library or from another. Each call is all or nothing.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/library/library.h"
#include "platform/system/path.h"

namespace qv {

struct SetupCopy {
  Path library_file;      // the open library, or another
  std::string source_id;  // empty to find the setup by `source_name`
  std::string source_name;
  std::string new_id;  // empty to have one issued
  std::string new_name;
};

// Copies every row of a setup into the open library, under new table, condition and replacement
// ids, in place of any setup of the new name. A setup is never replaced by a copy of itself.
// Answers the id of the copy; none after telling the user that the file or the setup is missing.
std::optional<std::string> CopySetup(Library& library, const SetupCopy& copy);

// Marks the setup as saved under that name, in place of any other setup that has it.
void NameSetup(Library& library, std::string_view setup_id, const std::string& name);

// Replaces the data dictionary by that of another library. False after telling the user that the
// file is missing.
bool CopyDictionaryFrom(Library& library, const Path& file);

}  // namespace qv
