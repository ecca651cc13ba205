// Who is running. All of it rests on open files, which the kernel closes however a process ends,
// so nothing here goes stale.

#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/tasks/descriptor.h"
#include "platform/tasks/task_directory.h"

namespace qv {

// The sole right to a name, and to the file that TaskDirectory gives for it.
class Claim {
 public:
  // Null when the name is held, by this process or another.
  static std::unique_ptr<Claim> Take(const TaskDirectory& directory, SharedName name);
  static bool IsHeld(const TaskDirectory& directory, SharedName name);

  Claim(std::string path, Descriptor lock);
  ~Claim() { Release(); }

  // Safe in a signal handler. In a forked child it leaves the parent's claim as it is.
  void Release();

 private:
  std::string path_;
  std::string lock_path_;
  Descriptor lock_;
  pid_t owner_;
};

// A set of processes. One that has joined is in it until its object goes.
class Roster {
 public:
  Roster(const TaskDirectory& directory, std::string_view name);

  void Join();
  // Both see only those who joined through another object; HasOthers, only other processes.
  bool Contains(pid_t task) const;
  bool HasOthers() const;

 private:
  Descriptor file_;
};

// A line that many hold. Its watchers learn when the last holder has let go.
Descriptor HoldLine(const TaskDirectory& directory, std::string_view name);

// The descriptor reports input while nobody holds the line, unless nobody has held it yet.
Descriptor WatchLine(const TaskDirectory& directory, std::string_view name);

}  // namespace qv
