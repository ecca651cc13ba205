// A small text file that is edited line by line and written back as it was found.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/path.h"

namespace qv {

// The file keeps its line ends and its byte order mark, and stays Windows-1252 for as long as that
// can hold its text. A text with a line break in it is refused with kIllegalCall.
class LineFile {
 public:
  // A missing file has no lines.
  explicit LineFile(Path file);

  const Path& file() const { return file_; }
  size_t size() const { return lines_.size(); }
  // As UTF-8, without the line end.
  const std::string& operator[](size_t line) const { return lines_[line].text; }

  void Replace(size_t line, std::string_view text);
  void Insert(size_t before, std::string_view text);
  void Erase(size_t first, size_t end);

  // Replaces the file in one step, and only when something changed.
  void Save();

 private:
  struct Line {
    std::string text;
    std::string_view end;
  };

  Line NewLine(std::string_view text) const;

  Path file_;
  std::vector<Line> lines_;
  std::string_view line_end_;
  bool has_byte_order_mark_ = false;
  bool is_utf8_ = true;
  bool changed_ = false;
};

}  // namespace qv
