// An open file descriptor with one owner, and waiting for descriptors by the clock.

#pragma once

#include <chrono>
#include <utility>

namespace qv {

// The same in every process, so moments can be compared between them.
using TaskClock = std::chrono::steady_clock;
using Moment = TaskClock::time_point;

// Deadlines.
inline constexpr Moment kAtOnce{};
inline constexpr Moment kNever = Moment::max();

// A negative wait has no limit.
Moment DeadlineAfter(std::chrono::milliseconds wait);

// The time-out that poll and its kin take.
int MillisecondsUntil(Moment deadline);

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor() { Close(); }

  // Takes the result of a system call, and throws an Error that names `what` when it failed.
  static Descriptor Checked(int result, const char* what);

  explicit operator bool() const { return number_ >= 0; }
  int get() const { return number_; }

  // Whether there is input, or the other end has hung up, by the deadline.
  bool AwaitInput(Moment deadline) const;

  void Close();

 private:
  int number_ = -1;
};

}  // namespace qv
