// What the program takes from the process that it runs in.

#pragma once

#include <functional>
#include <string>

#include "platform/system/path.h"

namespace qv {

struct Launch {
  std::string command_line;
  std::string program_name = "QUORVL";  // as it was started, without directory and extension
  Path home;
  Path system_directory;
  bool has_display = true;
  // Must not return: it ends the process, or throws something that is no std::exception.
  std::function<void(int status)> exit;
};

}  // namespace qv
