// Profile (INI) files: "[section]" lines, each followed by "key=value" lines.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/path.h"

namespace qv {

// A profile in memory. Sections and keys are found without regard to case, the first of a name
// wins, and lines that are not touched are saved as they were.
class Profile {
 public:
  // A missing file is an empty profile.
  explicit Profile(Path file);

  // Trimmed; empty when there is no such key.
  std::string Get(std::string_view section, std::string_view key) const;
  // Throws kIllegalCall for what would not read back as that one entry, such as a line break.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Replaces the file in one step, and only when something changed. A Windows-1252 file stays one
  // as long as that can hold its text.
  void Save();

 private:
  struct Section {
    size_t heading = 0;  // the number of lines when there is no such section
    size_t end = 0;
  };

  Section FindSection(std::string_view name) const;
  std::optional<size_t> FindKey(const Section& section, std::string_view key) const;
  void InsertLine(size_t before, std::string_view text);

  Path file_;
  std::vector<std::string> lines_;  // as UTF-8, each with its own line end
  std::string line_end_ = "\r\n";
  bool has_byte_order_mark_ = false;
  bool is_utf8_ = true;
  bool changed_ = false;
};

}  // namespace qv
