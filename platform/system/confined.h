// Work that may crash, loop or hang, done in a copy of this process where it cannot harm us.

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace qv {

struct ChildLimits {
  std::chrono::seconds processor;  // of processor time
  // From the start, whatever the child does: a fork of a process that has threads can inherit a
  // lock that nobody will release, and wait for it without using the processor.
  std::chrono::seconds clock;
  std::optional<size_t> memory;  // more address space than this process has in use
};

// Calls `work` in a forked copy of this process that has no output streams, leaves no core file,
// dies with its parent and is killed at its limits, and waits for it. Answers the status that
// `work` returned (EXIT_FAILURE when it threw), or none when it crashed or was stopped. The child
// leaves by _exit: the buffers and destructors that it inherited are its parent's business. Throws
// when no process can be made.
std::optional<int> RunConfined(const ChildLimits& limits, const std::function<int()>& work);

}  // namespace qv
