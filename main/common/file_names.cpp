/*
 * Picks unused file names, and tests and changes directories, reporting a failed test as false
 * instead of an error.
 */
#include "main/common/file_names.h"

#include <fmt/format.h>
#include <unistd.h>

#include <set>

#include "platform/system/date_time.h"
#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv {

std::string StripExtension(std::string_view name) { return Path(name).WithExtension("").text(); }

Path Unique(const Path& directory) {
  std::set<std::string> taken;
  if (DirExists(directory)) {
    for (const Path file : ListFiles(directory)) taken.insert(file.Stem());
  }
  const CivilTime now = DateTime::Now().Civil();
  // Counting starts at the seconds since midnight, 37805 at 10:30:05, and passes over stems in
  // use. Nothing is created, so the name stays free for others until the caller makes the file.
  int number = (now.hour * 60 + now.minute) * 60 + now.second;
  while (taken.contains(std::to_string(number))) ++number;
  return directory / std::to_string(number);
}

bool ChDirOK(const Path& directory) {
  return DirExists(directory) && chdir(Locate(directory).c_str()) == 0;
}

bool DirExists(const Path& directory) {
  try {
    return directory.empty() || IsDirectory(directory);
  } catch (const Error&) {
    return false;
  }
}

std::string UnreadableFileText(const Error& error) {
  return fmt::format("Unable to read this file.  (Error: {})", error.what());
}

}  // namespace qv
