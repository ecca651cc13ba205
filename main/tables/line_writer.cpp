/*
 * Appends lines to a text file in the style it already has. The constructor looks at existing
 * content to choose the line end and the code page. Write gathers encoded lines in block_, and
 * Flush puts them into the file when the block is full, at Sync or at Close.
 */
#include "main/tables/line_writer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/system/error.h"
#include "platform/system/line_reader.h"

namespace qv {
namespace {

constexpr size_t kBlockSize = 256 << 10;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMacintoshLineEnd = "\r";

// The first line that is not plain ASCII decides.
bool HoldsUtf8(const File& file, int64_t size) {
  for (int64_t offset = 0; offset < size; offset += kBlockSize) {
    const std::string block =
        file.ReadExactly(offset, std::min<int64_t>(kBlockSize, size - offset));
    if (IsAscii(block)) continue;
    const auto odd = std::ranges::find_if(block, [](char byte) { return (byte & 0x80) != 0; });
    const int64_t start = offset + (odd - block.begin());
    // Read anew from the odd byte, because a character of several bytes may run on into the next
    // block.
    const std::string text = file.ReadExactly(start, std::min<int64_t>(kBlockSize, size - start));
    return text.starts_with(kByteOrderMark) || IsUtf8(text.substr(0, text.find('\n')));
  }
  return true;
}

}  // namespace

LineWriter::LineWriter(const Path& path) : file_(path, File::Mode::kAppend), line_end_(kLineEnd) {
  if (file_.Size() > 0) ContinueExistingText(path);
}

void LineWriter::ContinueExistingText(const Path& path) {
  const File existing(path, File::Mode::kRead);
  int64_t size = existing.Size();
  const auto last_byte = [&] { return existing.ReadExactly(size - 1, 1)[0]; };

  // Other programs would stop reading at the mark.
  if (last_byte() == kEndOfFileMark) file_.Truncate(--size);
  began_empty_ = size == 0 || (size == std::ssize(kByteOrderMark) &&
                               existing.ReadExactly(0, size) == kByteOrderMark);
  if (began_empty_) return;
  if (LineReader::LineEndOf(existing, 0, size) == '\r') line_end_ = kMacintoshLineEnd;
  // An unfinished last line is ended first; otherwise the next line would run on in it.
  if (last_byte() != line_end_.back()) block_ = line_end_;
  if (!HoldsUtf8(existing, size)) code_page_ = &CodePage::Windows1252();
}

void LineWriter::Write(std::string_view line) {
  // Checked before adding, so a block holds whole lines and may exceed kBlockSize by the last one.
  if (block_.size() >= kBlockSize) Flush();
  if (code_page_) {
    code_page_->AppendEncoded(block_, line);
  } else {
    block_ += line;
  }
  block_ += line_end_;
}

void LineWriter::Sync() {
  Flush();
  file_.Sync();
}

void LineWriter::Close() {
  Flush();
  file_.Close();
}

void LineWriter::Flush() {
  if (block_.empty()) return;
  const int64_t size = file_.Size();
  try {
    file_.Write(block_);
  } catch (const Error&) {
    // Cuts off a partly written block. As block_ is not cleared, a later Flush writes the same
    // lines again without doubling them.
    if (file_.Size() > size) file_.Truncate(size);
    throw;
  }
  block_.clear();
}

}  // namespace qv
