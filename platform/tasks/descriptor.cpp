#include "platform/tasks/descriptor.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/system/error.h"

namespace qv {

Moment DeadlineAfter(std::chrono::milliseconds wait) {
  return wait.count() < 0 ? kNever : TaskClock::now() + wait;
}

int MillisecondsUntil(Moment deadline) {
  if (deadline == kNever) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TaskClock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  std::swap(number_, other.number_);
  other.Close();
  return *this;
}

Descriptor Descriptor::Checked(int result, const char* what) {
  if (result < 0) throw SystemError(errno, what);
  return Descriptor(result);
}

bool Descriptor::AwaitInput(Moment deadline) const {
  pollfd request = {.fd = number_, .events = POLLIN};
  int ready;
  do {
    ready = poll(&request, 1, MillisecondsUntil(deadline));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void Descriptor::Close() {
  if (number_ >= 0) close(std::exchange(number_, -1));
}

}  // namespace qv
