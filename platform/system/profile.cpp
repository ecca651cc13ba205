#include "platform/system/profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string_view Strip(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\x1A";
  text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
  return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Strip(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  return Strip(line.substr(0, line.rfind(']')));
}

bool HasKey(std::string_view line, std::string_view key) {
  const size_t equals = line.find('=');
  return equals != line.npos && EqualsNoCase(Strip(line.substr(0, equals)), Strip(key));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

}  // namespace

Profile::Profile(Path file) : file_(std::move(file)) {
  if (!IsFile(file_)) return;
  std::string bytes = ReadFile(file_);
  has_byte_order_mark_ = bytes.starts_with(kByteOrderMark);
  if (has_byte_order_mark_) bytes.erase(0, kByteOrderMark.size());
  is_utf8_ = IsUtf8(bytes);

  const std::string text = DecodeText(bytes);
  for (size_t start = 0; start < text.size(); start += lines_.back().size()) {
    const size_t end = std::min(text.find('\n', start), text.size() - 1);
    lines_.push_back(text.substr(start, end + 1 - start));
  }
  if (Contains(text, "\n") && !lines_.front().ends_with("\r\n")) line_end_ = "\n";
}

std::string Profile::Get(std::string_view section, std::string_view key) const {
  const std::optional<size_t> found = FindKey(FindSection(section), key);
  if (!found) return "";
  const std::string_view line = lines_[*found];
  return std::string(Strip(line.substr(line.find('=') + 1)));
}

void Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = fmt::format("{}={}", key, value);
  if (HasLineBreak(section) || HasLineBreak(entry) || Contains(key, "=") || SectionName(entry)) {
    throw Error(kIllegalCall,
                fmt::format("The entry {} cannot be stored in {}.", key, file_.text()));
  }
  if (FindSection(section).heading == lines_.size()) {
    if (!lines_.empty() && !Strip(lines_.back()).empty()) InsertLine(lines_.size(), "");
    InsertLine(lines_.size(), fmt::format("[{}]", section));
  }
  const Section place = FindSection(section);
  if (const std::optional<size_t> found = FindKey(place, key)) {
    if (Get(section, key) == value) return;
    std::string& line = lines_[*found];
    line = fmt::format("{}={}{}", line.substr(0, line.find('=')), value, line_end_);
    changed_ = true;
  } else {
    size_t end = place.end;
    while (Strip(lines_[end - 1]).empty()) --end;
    InsertLine(end, entry);
  }
}

void Profile::Remove(std::string_view section, std::string_view key) {
  while (const std::optional<size_t> found = FindKey(FindSection(section), key)) {
    lines_.erase(lines_.begin() + *found);
    changed_ = true;
  }
}

void Profile::RemoveSection(std::string_view section) {
  for (Section found; (found = FindSection(section)).heading < lines_.size();) {
    lines_.erase(lines_.begin() + found.heading, lines_.begin() + found.end);
    changed_ = true;
  }
}

void Profile::Save() {
  if (!changed_) return;
  std::string bytes = Join(lines_, "");
  const CodePage& page = CodePage::Windows1252();
  if (!is_utf8_ && page.CanEncode(bytes)) bytes = page.Encode(bytes);
  if (has_byte_order_mark_) bytes.insert(0, kByteOrderMark);
  ReplaceFile(file_, bytes);
  changed_ = false;
}

Profile::Section Profile::FindSection(std::string_view name) const {
  Section section;
  for (; section.heading < lines_.size(); ++section.heading) {
    const std::optional<std::string_view> heading = SectionName(lines_[section.heading]);
    if (heading && EqualsNoCase(*heading, Strip(name))) break;
  }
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

void Profile::InsertLine(size_t before, std::string_view text) {
  if (before > 0 && !lines_[before - 1].ends_with('\n')) lines_[before - 1] += line_end_;
  lines_.insert(lines_.begin() + before, std::string(text) + line_end_);
  changed_ = true;
}

}  // namespace qv
