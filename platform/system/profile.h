// Profile (INI) files: "[section]" lines, each followed by "key=value" lines.

#pragma once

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
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Replaces the file in one step, and only when something changed.
  void Save();

 private:
  Path file_;
  std::vector<std::string> lines_;
  bool changed_ = false;
};

}  // namespace qv
