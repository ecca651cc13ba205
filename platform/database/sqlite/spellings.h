// The ways in which a text can be spelt in upper and lower case. An index with one of SQLite's own
// collations tells them apart, so a seek that disregards case steps through them.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {

class Spellings {
 public:
  // With `folds_ascii`, as under NOCASE, the two cases of an ASCII letter are one spelling.
  Spellings(std::string_view text, bool folds_ascii);

  bool IsOnlyOne() const;
  // In the order of the index.
  std::string First() const { return Completed({}, 0); }
  std::optional<std::string> FirstAfter(std::string_view other) const;

 private:
  std::string Completed(std::string start, size_t characters) const;

  bool folds_ascii_;
  std::vector<std::u32string> choices_;  // for each character, in ascending order
};

}  // namespace qv::db
