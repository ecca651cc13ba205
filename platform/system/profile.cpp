/*
 * Reads and edits entries in the list of lines itself, without a parsed copy. FindSection gives
 * the bounds of a section, FindKey searches between them, and the public calls build on both.
 * Inserting or erasing shifts the line numbers, so bounds are looked up again after such a change.
 */
#include "platform/system/profile.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string_view Strip(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  // For blank text the search gives npos, which min turns into the whole length. Below, npos + 1
  // wraps to 0 and the result is empty.
  text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
  return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Strip(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  // Without a "]" rfind gives npos, and the rest of the line is the name.
  return Strip(line.substr(0, line.rfind(']')));
}

bool HasKey(std::string_view line, std::string_view key) {
  const size_t equals = line.find('=');
  return equals != line.npos && EqualsNoCase(Strip(line.substr(0, equals)), Strip(key));
}

}  // namespace

std::string Profile::Get(std::string_view section, std::string_view key) const {
  const std::optional<size_t> found = FindKey(FindSection(section), key);
  if (!found) return "";
  const std::string_view line = lines_[*found];
  return std::string(Strip(line.substr(line.find('=') + 1)));
}

void Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = fmt::format("{}={}", key, value);
  // A key with "=" would be split too early on reading, and one that begins with "[" would turn
  // the entry into a heading.
  if (Contains(key, "=") || SectionName(entry)) {
    throw Error(kIllegalCall,
                fmt::format("The entry {} cannot be stored in {}.", key, lines_.file().text()));
  }
  if (FindSection(section).heading == lines_.size()) {
    const size_t last = lines_.size();
    lines_.Insert(last, fmt::format("[{}]", section));
    // Goes in at the heading's own index and pushes the heading down, so the blank line ends up
    // above it.
    if (last > 0 && !Strip(lines_[last - 1]).empty()) lines_.Insert(last, "");
  }
  const Section place = FindSection(section);
  if (const std::optional<size_t> found = FindKey(place, key)) {
    if (Get(section, key) == value) return;
    const std::string& line = lines_[*found];
    // Keeps the key as the file spells it, with the blanks before "=": "Key = 1" set to 2 becomes
    // "Key =2".
    lines_.Replace(*found, fmt::format("{}={}", line.substr(0, line.find('=')), value));
  } else {
    // Steps back over blank lines, so that the entry joins the section's others and the gap before
    // the next heading stays. The heading is not blank, which ends the loop at the latest there.
    size_t end = place.end;
    while (Strip(lines_[end - 1]).empty()) --end;
    lines_.Insert(end, entry);
  }
}

void Profile::Remove(std::string_view section, std::string_view key) {
  while (true) {
    // Repeats until the key is gone, since a duplicate further down would otherwise come to light
    // as the value.
    const std::optional<size_t> found = FindKey(FindSection(section), key);
    if (!found) return;
    lines_.Erase(*found, *found + 1);
  }
}

void Profile::RemoveSection(std::string_view section) {
  for (Section found; (found = FindSection(section)).heading < lines_.size();) {
    lines_.Erase(found.heading, found.end);
  }
}

Profile::Section Profile::FindSection(std::string_view name) const {
  Section section;
  for (; section.heading < lines_.size(); ++section.heading) {
    const std::optional<std::string_view> heading = SectionName(lines_[section.heading]);
    if (heading && EqualsNoCase(*heading, Strip(name))) break;
  }
  // Without such a section both bounds are the number of lines, and FindKey has nothing to search.
  section.end = std::min(section.heading + 1, lines_.size());
  while (section.end < lines_.size() && !SectionName(lines_[section.end])) ++section.end;
  return section;
}

std::optional<size_t> Profile::FindKey(const Section& section, std::string_view key) const {
  for (size_t line = section.heading + 1; line < section.end; ++line) {
    if (HasKey(lines_[line], key)) return line;
  }
  return std::nullopt;
}

}  // namespace qv
