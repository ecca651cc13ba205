#include "main/tables/text/line_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/line_reader.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr size_t kBlockSize = 256 << 10;
// For a writer whose caller never asks for WriteOut.
constexpr size_t kMostHeldBack = 16 * kBlockSize;
// The disk is asked to take the lines in steps of this many bytes while the file grows, rather
// than all of them at once when the file is synced.
constexpr int64_t kWriteBackStep = 8 << 20;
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
    const std::string text = file.ReadExactly(start, std::min<int64_t>(kBlockSize, size - start));
    return text.starts_with(kByteOrderMark) || IsUtf8(text.substr(0, text.find('\n')));
  }
  return true;
}

bool HoldsNoText(const File& file, int64_t size) {
  return size == 0 ||
         (size == std::ssize(kByteOrderMark) && file.ReadExactly(0, size) == kByteOrderMark);
}

// The length of the lines before the last line end; 0 without one.
int64_t WholeLinesLength(const File& file, int64_t size, char line_end) {
  for (int64_t end = size; end > 0;) {
    const int64_t start = std::max<int64_t>(0, end - static_cast<int64_t>(kBlockSize));
    const std::string block = file.ReadExactly(start, end - start);
    if (const size_t at = block.rfind(line_end); at != block.npos) return start + at + 1;
    end = start;
  }
  return 0;
}

// The durable length that a writer which did not close the file has left in its note.
std::optional<int64_t> LeftByKilledWriter(const std::string& note) {
  if (!IsFile(note)) return std::nullopt;
  const std::optional<int64_t> length = ParseInteger(Trim(ReadFile(note)));
  return length.value_or(0);
}

}  // namespace

LineWriter::LineWriter(const Path& path)
    : file_(path, File::Mode::kAppend), note_(file_.name() + ".appending"), line_end_(kLineEnd) {
  if (!file_.TryLock()) {
    throw Error(db::kLockedByOther,
                fmt::format("'{}' is being written by another user.", file_.name()));
  }
  const std::optional<int64_t> durable = LeftByKilledWriter(note_);
  if (file_.Size() > 0) ContinueExistingText(path, durable);
  NoteDurableLength();
}

void LineWriter::ContinueExistingText(const Path& path, std::optional<int64_t> durable) {
  const File existing(path, File::Mode::kRead);
  int64_t size = existing.Size();
  const auto last_byte = [&] { return existing.ReadExactly(size - 1, 1)[0]; };

  // Other programs would stop reading at the mark.
  if (last_byte() == kEndOfFileMark) file_.Truncate(--size);
  if (HoldsNoText(existing, size)) return;
  if (LineReader::LineEndOf(existing, 0, size) == '\r') line_end_ = kMacintoshLineEnd;
  if (last_byte() != line_end_.back()) FinishLastLine(existing, size, durable);
  began_empty_ = HoldsNoText(existing, size);
  if (began_empty_) {
    line_end_ = kLineEnd;
    return;
  }
  unjudged_ = size;
}

const CodePage* LineWriter::code_page() {
  if (unjudged_ > 0) {
    const File existing(Path(file_.name()), File::Mode::kRead);
    if (!HoldsUtf8(existing, std::exchange(unjudged_, 0))) code_page_ = &CodePage::Windows1252();
  }
  return code_page_;
}

void LineWriter::FinishLastLine(const File& existing, int64_t& size,
                                std::optional<int64_t> durable) {
  const int64_t whole = WholeLinesLength(existing, size, line_end_.back());
  if (durable && whole >= *durable) {
    repair_ = fmt::format(
        "Unfinished last line removed from {}: {} bytes that a transfer which did not end had "
        "written",
        file_.name(), size - whole);
    file_.Truncate(whole);
    size = whole;
    return;
  }
  repair_ = fmt::format("Last line of {} had no line end: one was added", file_.name());
  block_ = line_end_;
}

// A file that can be written in a folder that cannot goes without the note, as it did before.
void LineWriter::NoteDurableLength() {
  if (note_.empty()) return;
  try {
    ReplaceFile(note_, std::to_string(file_.Size()));
  } catch (const Error&) {
    note_.clear();
  }
}

void LineWriter::Write(std::string_view line) {
  if (block_.size() >= kMostHeldBack) Flush();
  if (const CodePage* page = code_page()) {
    page->AppendEncoded(block_, line);
  } else {
    block_ += line;
  }
  block_ += line_end_;
}

LineWriter::LineInPlace::LineInPlace(LineWriter& writer)
    : writer_(writer), text_(writer.RoomForLine()), start_(text_.size()) {}

LineWriter::LineInPlace::~LineInPlace() {
  if (!kept_) text_.resize(start_);
}

void LineWriter::LineInPlace::Keep() {
  if (writer_.code_page_) {
    writer_.Write(text_);
  } else {
    text_ += writer_.line_end_;
  }
  kept_ = true;
}

// A full block leaves before a line is begun in it, as it does before Write adds one.
std::string& LineWriter::RoomForLine() {
  if (code_page()) {
    unencoded_.clear();
    return unencoded_;
  }
  if (block_.size() >= kMostHeldBack) Flush();
  return block_;
}

bool LineWriter::WriteOut() {
  if (block_.size() >= kBlockSize) Flush();
  return block_.empty();
}

void LineWriter::Sync() {
  Flush();
  file_.Sync();
  NoteDurableLength();
}

void LineWriter::KeepWrittenOut() {
  block_.clear();
  file_.Sync();
  NoteDurableLength();
}

void LineWriter::Close() {
  Flush();
  file_.Close();
  if (!note_.empty()) RemoveFile(note_);
}

void LineWriter::Flush() {
  if (block_.empty()) return;
  const int64_t size = file_.Size();
  try {
    file_.Write(block_);
  } catch (const Error&) {
    if (file_.Size() > size) file_.Truncate(size);
    throw;
  }
  block_.clear();
  StartWriteBack(size);
}

// Only what lies before the block just written: the block's last page is yet to be filled, and
// a page on its way to the disk would hold up the write that fills it.
void LineWriter::StartWriteBack(int64_t start) {
  written_back_ = std::min(written_back_, start);
  if (start - written_back_ < kWriteBackStep) return;
  file_.StartWriteBack(written_back_, start - written_back_);
  written_back_ = start;
}

}  // namespace qv
