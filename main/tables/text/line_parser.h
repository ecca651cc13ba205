// Takes the lines of a delimited file apart.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// An item may stand between surround characters. It can then hold the delimiter, and a doubled
// surround character is one. Every item but the first loses the blanks before it. A line has at
// least one item, and no item reaches beyond its line: a stray quote cannot swallow records.
class LineParser {
 public:
  // All three texts must outlive the parser. The delimiter is not empty; the surround may be.
  LineParser(std::string_view line, std::string_view delimiter, std::string_view surround)
      : rest_(line), delimiter_(delimiter), surround_(surround) {}

  bool AtEnd() const { return at_end_; }
  // Appends the next item. Not to be called at the end.
  void ReadItem(std::string& item);
  // Passes over the remaining items and answers how many they were.
  size_t SkipRest();

  // Whether an item so far began with the surround character and was not properly closed.
  bool met_stray_quote() const { return met_stray_quote_; }

 private:
  bool ReadSurrounded(std::string& item);
  void ReadStray(std::string& item);
  // Takes all before the next delimiter at or after `from`, and that delimiter.
  std::string_view TakeUpToDelimiter(size_t from);
  std::string_view SkipBlanks(std::string_view text) const;

  std::string_view rest_;
  std::string_view delimiter_;
  std::string_view surround_;
  bool at_end_ = false;
  bool met_stray_quote_ = false;
};

// For the odd line, where speed does not matter. No more than `most` items are read.
std::vector<std::string> SplitLine(std::string_view line, std::string_view delimiter,
                                   std::string_view surround, size_t most);

}  // namespace qv
