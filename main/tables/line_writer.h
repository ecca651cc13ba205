// Adds lines to the end of a text file, in large blocks.

#pragma once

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
class LineWriter {
 public:
  explicit LineWriter(const Path& path);

  // Whether the file held no text when it was opened.
  bool began_empty() const { return began_empty_; }
  // Null for UTF-8.
  const CodePage* code_page() const { return code_page_; }

  void Write(std::string_view line);
  void Sync();
  void Close();

 private:
  void ContinueExistingText(const Path& path);
  void Flush();

  File file_;
  std::string block_;
  std::string_view line_end_;
  const CodePage* code_page_ = nullptr;
  bool began_empty_ = true;
};

}  // namespace qv
