// Adds lines to the end of a text file, in large blocks.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/encoding.h"
#include "platform/system/file.h"
#include "platform/system/path.h"

namespace qv {

// Lines end with CR LF. A new file is UTF-8, and one that is there keeps its encoding and its line
// ends, which may be CR alone, so that its lines stay apart when it is read again. A failure
// leaves no part of a line in the file and loses none that was accepted, so each call can be tried
// again.
//
// A file takes whole lines only. While it is open, a note beside it ("<name>.appending") holds the
// length that the last Sync made durable, and only a writer that did not close the file, as one
// that was killed, leaves it. A last line without its line end beyond that length was therefore
// being written when the writer died, and it is cut off; any other, which some program wrote whole,
// is ended.
class LineWriter {
 public:
  // Holds the file locked while it is open; throws kLockedByOther where another program has it.
  explicit LineWriter(const Path& path);

  // What was done to the end of the file that was found, for the log.
  const std::optional<std::string>& repair() const { return repair_; }

  // Whether the file held no text when it was opened.
  bool began_empty() const { return began_empty_; }
  // Null for UTF-8. The text that the file held is judged when this is first asked, or a line
  // first written, and not when it is opened: a run opens a file that it is about to empty, and
  // reading all of it then would be for nothing.
  const CodePage* code_page();

  const std::string& name() const { return file_.name(); }
  bool IsAtItsPath() const { return file_.IsAtItsPath(); }

  // Lines are held back, and leave in blocks when WriteOut finds enough of them, so that the file
  // ends where a record does.
  void Write(std::string_view line);

  // Puts one line together where it is held back, which spares the copy that Write makes. The
  // line is what is appended to text() while the guard lives; Keep ends it, and a guard that goes
  // without Keep, as when the line is refused or its making throws, takes all of it back. In a
  // file of a code page the line is made apart and encoded when it is kept. One at a time.
  class LineInPlace {
   public:
    explicit LineInPlace(LineWriter& writer);
    ~LineInPlace();
    LineInPlace(const LineInPlace&) = delete;
    LineInPlace& operator=(const LineInPlace&) = delete;

    std::string& text() { return text_; }
    // What has been appended so far, before any encoding.
    std::string_view line() const { return std::string_view(text_).substr(start_); }
    void Keep();

   private:
    LineWriter& writer_;
    std::string& text_;
    const size_t start_;
    bool kept_ = false;
  };
  // True when no line is held back.
  bool WriteOut();
  // Writes what is held back, and makes the file survive a crash.
  void Sync();
  // Makes only the lines that have left survive a crash, and forgets the others.
  void KeepWrittenOut();
  void Close();

 private:
  void ContinueExistingText(const Path& path, std::optional<int64_t> durable);
  void FinishLastLine(const File& existing, int64_t& size, std::optional<int64_t> durable);
  void NoteDurableLength();
  std::string& RoomForLine();
  void Flush();
  void StartWriteBack(int64_t start);

  File file_;
  std::string note_;
  std::optional<std::string> repair_;
  std::string block_;
  std::string unencoded_;     // a line in place, in a file of a code page
  int64_t written_back_ = 0;  // where the bytes end that the disk has been asked to take
  std::string_view line_end_;
  const CodePage* code_page_ = nullptr;
  int64_t unjudged_ = 0;  // the length of the text found, while its encoding is not yet judged
  bool began_empty_ = true;
};

}  // namespace qv
