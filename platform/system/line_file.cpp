/*
 * Holds a whole text file in memory as lines, each with the line end it had, and joins them again
 * in Save. The constructor settles the encoding, the byte order mark and line_end_, the end that
 * new lines get. Edits touch only the lines and set changed_, without which Save writes nothing.
 * Line numbers count from 0 and are not checked here.
 */
#include "platform/system/line_file.h"

#include <utility>

#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";

}  // namespace

LineFile::LineFile(Path file) : file_(std::move(file)), line_end_(kCrLf) {
  if (!IsFile(file_)) return;
  std::string bytes = ReadFile(file_);
  has_byte_order_mark_ = bytes.starts_with(kByteOrderMark);
  if (has_byte_order_mark_) bytes.erase(0, kByteOrderMark.size());
  if (bytes.ends_with(kEndOfFileMark)) bytes.pop_back();
  is_utf8_ = IsUtf8(bytes);

  std::string text = DecodeText(bytes);
  // Older Macintosh programs end lines with CR alone.
  const bool returns_only = text.find('\n') == text.npos && text.find('\r') != text.npos;
  const std::string_view lone_end = returns_only ? kCr : kLf;
  std::vector<std::string> texts = Split(text, lone_end);
  // The first line speaks for the file. CR LF stays when that line ends so, or when the text has
  // no line end at all.
  if (texts.size() > 1 && (returns_only || !texts.front().ends_with('\r'))) line_end_ = lone_end;
  for (std::string& line : texts) {
    const bool is_last = &line == &texts.back();
    if (is_last && line.empty()) break;
    const bool has_return = !returns_only && line.ends_with('\r');
    if (has_return) line.pop_back();
    // A last line without an end is given one: "a\r\nb" becomes two lines that both end with CR
    // LF.
    lines_.push_back({std::move(line), has_return ? kCrLf : is_last ? line_end_ : lone_end});
  }
}

void LineFile::Replace(size_t line, std::string_view text) {
  if (lines_[line].text == text) return;
  lines_[line] = NewLine(text);
  changed_ = true;
}

void LineFile::Insert(size_t before, std::string_view text) {
  lines_.insert(lines_.begin() + before, NewLine(text));
  changed_ = true;
}

void LineFile::Erase(size_t first, size_t end) {
  lines_.erase(lines_.begin() + first, lines_.begin() + end);
  changed_ = true;
}

void LineFile::Save() {
  if (!changed_) return;
  std::string bytes;
  for (const Line& line : lines_) bytes.append(line.text).append(line.end);
  const CodePage& page = CodePage::Windows1252();
  // Decided anew at each save, for the whole file: one character that Windows-1252 lacks makes all
  // of it UTF-8.
  if (!is_utf8_ && page.CanEncode(bytes)) bytes = page.Encode(bytes);
  if (has_byte_order_mark_) bytes.insert(0, kByteOrderMark);
  ReplaceFile(file_, bytes);
  // Still set when ReplaceFile throws, so that the next Save tries again.
  changed_ = false;
}

LineFile::Line LineFile::NewLine(std::string_view text) const {
  // Either character alone is refused, and before the caller has changed a line.
  if (text.find_first_of(kCrLf) != text.npos) {
    throw Error(kIllegalCall, "A text with a line break cannot be stored in " + file_.text() + ".");
  }
  return {std::string(text), line_end_};
}

}  // namespace qv
