// Finding files whose names may have lost their case, and asking about them.

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr double kUnixEpochSerial = 25569;

bool HasDrive(std::string_view text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
}

// A NUL would cut the name short in a system call and so name another file. Of the drives only C
// exists, in either case: "D:\x" cannot exist, "c:\x" can.
bool CannotExist(std::string_view text) {
  return text.find('\0') != text.npos || (HasDrive(text) && !StartsWithNoCase(text, "C"));
}

// The entry of the directory that is meant, or the name itself when there is none.
std::string FindEntry(const fs::path& directory, const std::string& name) {
  std::error_code error;
  // Upper case throughout, with at least one letter: true for "README", false for "Readme" and for
  // "123". Only a name that kept its case may take the exact match at once; "README" beside
  // "readme" goes on to the search and is ambiguous.
  const bool case_is_lost = name == Upper(name) && name != Lower(name);
  if (!case_is_lost && fs::exists(fs::symlink_status(directory / name, error))) return name;

  std::string found;
  for (fs::directory_iterator entry(directory, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    const std::string candidate = entry->path().filename();
    if (!EqualsNoCase(candidate, name)) continue;
    if (!found.empty()) {
      throw Error(kAmbiguousPath, fmt::format("The name {} fits both {} and {} in {}", name, found,
                                              candidate, directory.string()));
    }
    found = candidate;
  }
  return found.empty() ? name : found;
}

// Resolves the links in the part of the name that exists and keeps the rest, so it also serves for
// files yet to be made.
fs::path RealName(const fs::path& name) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(name, error);
  return error ? name : real;
}

// The two checks come before Locate, which throws for a path that cannot exist and answers an
// empty one with the directory it starts from. An ambiguous path still throws. Links are followed,
// so one that leads nowhere counts as missing.
std::optional<struct stat> Status(const Path& path) {
  struct stat status;
  if (path.empty() || CannotExist(path.text()) || stat(Locate(path).c_str(), &status) != 0) {
    return std::nullopt;
  }
  return status;
}

std::vector<std::string> ListEntries(const Path& directory, fs::file_type type) {
  const std::string located = Locate(directory);
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(located, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    std::error_code vanished;
    // The type is that of a link's target. An entry that vanishes before it is asked about has
    // neither type and is passed over.
    if (entry->status(vanished).type() == type) names.push_back(entry->path().filename());
  }
  if (error) throw SystemError(error.value() == ENOENT ? ENOTDIR : error.value(), located);
  std::ranges::sort(names, [](const std::string& a, const std::string& b) {
    const int order = CompareNoCase(a, b);
    // Names that differ only in case are put in byte order, so the result does not hang on the
    // order in which the directory gives them: "b", "a", "A" become "A", "a", "b".
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

}  // namespace

std::string Locate(const Path& path) {
  std::string text = ReplaceAll(path.text(), "\\", "/");
  if (CannotExist(text)) throw SystemError(ENOTDIR, path.text());
  if (HasDrive(text)) text.erase(0, 2);

  std::error_code error;
  fs::path located = path.IsAbsolute() ? "/" : fs::current_path(error);
  if (error) throw SystemError(error.value(), path.text());
  for (const std::string& name : Split(text, "/")) {
    if (name == "..") {
      // The parent is that of the directory a link leads to, not of the link: where /a/link leads
      // to /b/c, "/a/link/.." is /b.
      located = RealName(located).parent_path();
    } else if (!name.empty() && name != ".") {
      // Each name is sought in the directory found so far, so the order of the components matters.
      located /= FindEntry(located, name);
    }
  }
  return located;
}

std::string ShownPath(const Path& path) {
  if (path.empty()) return {};
  try {
    return Locate(path);
  } catch (const Error&) {
    return path.text();
  }
}

bool IsFile(const Path& path) {
  const auto status = Status(path);
  return status && S_ISREG(status->st_mode);
}

bool IsDirectory(const Path& path) {
  const auto status = Status(path);
  return status && S_ISDIR(status->st_mode);
}

bool IsSameFile(const Path& a, const Path& b) {
  // Locate would throw for a path that cannot exist, so these are compared as text.
  if (a.empty() || b.empty() || CannotExist(a.text()) || CannotExist(b.text())) {
    return EqualsNoCase(a.text(), b.text());
  }
  const auto first = Status(a);
  const auto second = Status(b);
  if (first && second) return first->st_dev == second->st_dev && first->st_ino == second->st_ino;
  // A file that exists and one that does not are never the same. When both are missing, their
  // resolved names decide, without regard to case.
  return !first && !second &&
         EqualsNoCase(RealName(Locate(a)).string(), RealName(Locate(b)).string());
}

int64_t FileSize(const Path& path) {
  const auto status = Status(path);
  if (!status) throw SystemError(ENOENT, path.text());
  return status->st_size;
}

std::optional<DateTime> ModifiedTime(const Path& path) {
  const auto status = Status(path);
  if (!status) return std::nullopt;
  const double seconds = static_cast<double>(status->st_mtim.tv_sec) +
                         static_cast<double>(status->st_mtim.tv_nsec) / 1e9;
  // The serial counts days, so the seconds are divided by the 86400 of a day: 43200 seconds after
  // the epoch give 25569.5.
  return DateTime::FromSerial(kUnixEpochSerial + seconds / 86400);
}

std::vector<std::string> ListFiles(const Path& directory) {
  return ListEntries(directory, fs::file_type::regular);
}

std::vector<std::string> ListDirectories(const Path& directory) {
  return ListEntries(directory, fs::file_type::directory);
}

}  // namespace qv
