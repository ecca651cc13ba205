// A part of a test that runs in a process of its own.

#pragma once

#include <sys/types.h>

#include <functional>

namespace qv::test {

// One that outlives its object is killed.
class Forked {
 public:
  explicit Forked(const std::function<void()>& body);
  ~Forked();
  Forked(const Forked&) = delete;
  Forked& operator=(const Forked&) = delete;

  pid_t pid() const { return pid_; }

  // 0 when the body has returned with its expectations met; 128 and its number for a signal.
  int Wait();
  // Returns when the process has gone.
  void Kill();

 private:
  pid_t pid_;
  bool ended_ = false;
};

}  // namespace qv::test
