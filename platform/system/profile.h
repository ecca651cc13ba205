// Profile (INI) files: "[section]" lines, each followed by "key=value" lines.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system/line_file.h"
#include "platform/system/path.h"

namespace qv {

// A profile in memory. Sections and keys are found without regard to case, the first of a name
// wins, and lines that are not touched are saved as they were.
class Profile {
 public:
  // A missing file is an empty profile.
  explicit Profile(Path file) : lines_(std::move(file)) {}

  // Trimmed; empty when there is no such key.
  std::string Get(std::string_view section, std::string_view key) const;
  // Throws kIllegalCall for what would not read back as that one entry, such as a line break.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Replaces the file in one step, and only when something changed.
  void Save() { lines_.Save(); }

 private:
  struct Section {
    size_t heading = 0;  // the number of lines when there is no such section
    size_t end = 0;
  };

  Section FindSection(std::string_view name) const;
  std::optional<size_t> FindKey(const Section& section, std::string_view key) const;

  LineFile lines_;
};

}  // namespace qv
