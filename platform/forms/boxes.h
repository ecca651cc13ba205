// The standard boxes. Without a display each goes to standard error and is answered at once, in the
// way that stops the work.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/system/message_box.h"
#include "platform/system/path.h"

namespace qv::ui {

Answer MessageBox(Forms& forms, const Box& box);

// None when cancelled.
std::optional<std::string> InputBox(Forms& forms, std::string_view prompt, std::string_view title,
                                    std::string_view proposal);

struct FileRequest {
  std::string title;
  std::string filter;  // "Libraries (*.MDB)|*.MDB|Text|*.TXT;*.CSV"; patterns match in any case
  std::string default_extension;
  Path directory;
  std::string file_name;
  bool must_exist = true;
};

// None when cancelled.
std::optional<Path> FileDialog(Forms& forms, const FileRequest& request);

// How a box is told when there is no display: "Title: text" on standard error.
void PrintBox(std::string_view title, std::string_view text);

}  // namespace qv::ui
