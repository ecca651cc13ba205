// Starting other programs, with an argument list and never through a shell.

#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/system/path.h"

namespace qv {

// A started program. It goes on running when the object goes.
class Process {
 public:
  // Throws when the program cannot be started.
  static Process Start(const Path& program, const std::vector<std::string>& arguments = {});

  // For a program that outlives its starter: it gets a session of its own and holds none of the
  // starter's streams or other files open.
  static pid_t StartDetached(const Path& program, const std::vector<std::string>& arguments = {});

  pid_t pid() const { return pid_; }
  bool IsRunning();

 private:
  explicit Process(pid_t pid) : pid_(pid) {}

  pid_t pid_;
  bool ended_ = false;
};

// A process of this user that runs that program file.
std::optional<pid_t> FindProcess(const Path& program);

}  // namespace qv
