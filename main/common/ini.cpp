/*
 * Reads and changes INI files in two ways. ReadINI, WriteINI, StoreINI and DeleteINI go through
 * Profile, while qvReadINI and SetIniValue work on the lines themselves and share the loose
 * matching of MatchingLines. Changes are made in memory and reach the file with Save.
 */
#include "main/common/ini.h"

#include <fmt/format.h>

#include <vector>

#include "main/common/user.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/line_file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string_view WithoutComment(std::string_view line) { return line.substr(0, line.find(';')); }

// The only part of a line that can match anything.
std::string_view NamePart(std::string_view line) {
  return line.substr(0, line.find_first_of("=;"));
}

// Names match when they contain the text sought, in either case: the key "Path" also finds
// "AppPath=".
std::vector<size_t> MatchingLines(const LineFile& lines, std::string_view section,
                                  std::string_view key) {
  std::vector<size_t> matches;
  bool in_section = false;
  for (size_t line = 0; line < lines.size(); ++line) {
    const std::string_view name = NamePart(lines[line]);
    const bool is_header = Contains(name, "[");
    // A line that holds the section's name opens the section, and another header closes it.
    in_section = ContainsNoCase(name, section) || (in_section && !is_header);
    if (in_section && !is_header && ContainsNoCase(name, key)) matches.push_back(line);
  }
  return matches;
}

void AddUnderHeader(LineFile& lines, std::string_view header, std::string_view entry) {
  size_t line = 0;
  while (line < lines.size() && !ContainsNoCase(NamePart(lines[line]), header)) ++line;
  // A missing header is added at the end as it was passed, so its brackets must come from the
  // caller.
  if (line == lines.size()) lines.Insert(line, header);
  lines.Insert(line + 1, entry);
}

}  // namespace

std::string ReadINI(std::string_view section, std::string_view key, const Path& file) {
  return Profile(file).Get(section, key);
}

// For callers that need only success or failure; StoreINI lets the error through.
bool WriteINI(std::string_view section, std::string_view key, std::string_view value,
              const Path& file) {
  try {
    StoreINI(section, key, value, file);
    return true;
  } catch (const Error&) {
    return false;
  }
}

void StoreINI(std::string_view section, std::string_view key, std::string_view value,
              const Path& file) {
  Profile profile(file);
  profile.Set(section, key, value);
  profile.Save();
}

void DeleteINI(std::string_view section, std::string_view key, const Path& file) {
  Profile profile(file);
  // An empty key removes the whole section.
  if (key.empty()) {
    profile.RemoveSection(section);
  } else {
    profile.Remove(section, key);
  }
  profile.Save();
}

std::string qvReadINI(User& user, const Path& file, std::string_view section,
                      std::string_view key) {
  if (!IsFile(file)) {
    user.Ask({.text = fmt::format("qvReadINI error: Could not find file '{}'", file.text())});
    return "";
  }
  const LineFile lines(file);
  const std::vector<size_t> matches = MatchingLines(lines, section, key);
  if (matches.empty()) return "";
  // The last match wins. "Size = 10 ; wide" gives "10", and a line without an equals sign is
  // returned whole.
  const std::string_view line = WithoutComment(lines[matches.back()]);
  const size_t equals = line.find('=');
  return std::string(Trim(equals == line.npos ? line : line.substr(equals + 1)));
}

void SetIniValue(const Path& file, std::string_view header, std::string_view key,
                 std::string_view value) {
  const std::string entry = fmt::format("{}={}", key, value);
  LineFile lines(file);
  // Blank lines at the end are dropped so that a new header follows the last text directly.
  while (lines.size() > 0 && lines[lines.size() - 1].empty()) {
    lines.Erase(lines.size() - 1, lines.size());
  }
  const std::vector<size_t> matches = MatchingLines(lines, header, key);
  // Every match is overwritten, so duplicates end up equal; a comment on such a line is lost.
  for (const size_t line : matches) lines.Replace(line, entry);
  if (matches.empty()) AddUnderHeader(lines, header, entry);
  lines.Save();
}

}  // namespace qv
