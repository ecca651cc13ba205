// Reads a text file of any size line by line, in constant memory.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/file.h"

namespace qv {

// A line ends with LF or CR LF, or at the end of the file; a lone CR is data. A file whose first
// block holds CR but no LF, as the programs of older Macintoshes write, has lines that end with CR,
// and there a lone LF is data. A byte order mark at the start and an end-of-file mark (Ctrl-Z) at
// the very end are skipped. A line that is not valid UTF-8 is read as Windows-1252. Only what the
// file held when it was opened is read.
class LineReader {
 public:
  // A longer line, in bytes, is passed over and throws kTextTooLong.
  static constexpr size_t kLongestLine = 4 << 20;

  explicit LineReader(const Path& path);

  // What ends the lines of the `size` bytes of a file from `start`: CR, or else LF.
  static char LineEndOf(const File& file, int64_t start, int64_t size);

  // The next line without its end, as UTF-8, valid until the next call.
  std::optional<std::string_view> Next();
  bool AtEnd() const { return position() >= size_; }

  // Where the next line starts, in bytes; Seek goes back to such a place, or to 0.
  int64_t position() const { return buffer_offset_ + static_cast<int64_t>(next_); }
  void Seek(int64_t position);
  int64_t size() const { return size_; }

 private:
  // Drops what has been handed out and reads on; false at the end of the file.
  bool ReadBlock();

  File file_;
  int64_t start_ = 0;  // of the first line
  int64_t size_ = 0;
  char line_end_ = '\n';
  std::string buffer_;
  int64_t buffer_offset_ = 0;
  size_t next_ = 0;
  std::string decoded_;
};

}  // namespace qv
