/*
 * Keeps a window of the file in buffer_, which begins at buffer_offset_ in the file and in which
 * the next line starts at next_. Next looks there for line_end_ and has ReadBlock move the window
 * on while none is found. Seek moves next_, or empties the window when the place lies outside it.
 */
#include "platform/system/line_reader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/system/encoding.h"
#include "platform/system/error.h"

namespace qv {
namespace {

constexpr int64_t kBlockSize = 128 << 10;

}  // namespace

// The first block decides. A CR that ends it may be followed by an LF, and so says nothing.
char LineReader::LineEndOf(const File& file, int64_t start, int64_t size) {
  // `size` is counted from the beginning of the file, not from `start`, so size - start bytes are
  // left to look at.
  std::string block = file.ReadExactly(start, std::min(kBlockSize, size - start));
  if (std::ssize(block) == kBlockSize && block.ends_with('\r')) block.pop_back();
  return block.find('\n') == block.npos && block.find('\r') != block.npos ? '\r' : '\n';
}

LineReader::LineReader(const Path& path) : file_(path, File::Mode::kRead), size_(file_.Size()) {
  if (size_ > 0 && file_.ReadExactly(size_ - 1, 1)[0] == kEndOfFileMark) --size_;
  if (size_ >= std::ssize(kByteOrderMark) &&
      file_.ReadExactly(0, kByteOrderMark.size()) == kByteOrderMark) {
    start_ = std::ssize(kByteOrderMark);
  }
  line_end_ = LineEndOf(file_, start_, size_);
  Seek(0);
}

std::optional<std::string_view> LineReader::Next() {
  if (AtEnd()) return std::nullopt;

  bool too_long = false;
  size_t end = buffer_.find(line_end_, next_);
  while (end == buffer_.npos) {
    // The extra byte leaves room for the CR of a CR LF whose LF is yet to be read. Beyond that the
    // bytes are dropped, which bounds the memory, while the search for the line's end goes on.
    if (buffer_.size() - next_ > kLongestLine + 1) {
      too_long = true;
      next_ = buffer_.size();
    }
    const size_t searched = buffer_.size() - next_;
    end = ReadBlock() ? buffer_.find(line_end_, searched) : buffer_.size();
  }
  std::string_view line(buffer_.data() + next_, end - next_);
  const bool has_end = end < buffer_.size();
  next_ = end + has_end;
  if (has_end && line_end_ == '\n' && line.ends_with('\r')) line.remove_suffix(1);

  // next_ is already past the line, so a caller that catches this can read on.
  if (too_long || line.size() > kLongestLine) {
    throw Error(kTextTooLong,
                fmt::format("A line of {} is longer than {} bytes.", file_.name(), kLongestLine));
  }
  if (IsUtf8(line)) return line;
  decoded_.clear();
  CodePage::Windows1252().AppendDecoded(decoded_, line);
  return decoded_;
}

void LineReader::Seek(int64_t position) {
  position = std::clamp(position, start_, std::max(start_, size_));
  if (position < buffer_offset_ || position > buffer_offset_ + std::ssize(buffer_)) {
    buffer_.clear();
    buffer_offset_ = position;
  }
  next_ = position - buffer_offset_;
}

// With 131072 bytes held from offset 0 and next_ at 131000, the last 72 stay, buffer_offset_
// becomes 131000 and reading goes on at 131072.
bool LineReader::ReadBlock() {
  buffer_.erase(0, next_);
  buffer_offset_ += static_cast<int64_t>(next_);
  next_ = 0;
  const int64_t offset = buffer_offset_ + std::ssize(buffer_);
  if (offset >= size_) return false;
  buffer_ += file_.ReadExactly(offset, std::min(kBlockSize, size_ - offset));
  return true;
}

}  // namespace qv
