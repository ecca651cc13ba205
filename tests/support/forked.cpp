/*
 * Runs a test body in a forked child and turns the child's end into a number for the parent.
 */
#include "tests/support/forked.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "tests/support/command.h"

namespace qv::test {
namespace {

[[noreturn]] void RunAndExit(const std::function<void()>& body) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  try {
    body();
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
  std::fflush(nullptr);
  // _exit leaves out the exit handlers and static destructors copied from the parent, hence the
  // flush by hand.
  _exit(::testing::Test::HasFailure());
}

}  // namespace

Forked::Forked(const std::function<void()>& body) {
  // Output still buffered here would be written by both processes.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) RunAndExit(body);
  // A failed fork counts as ended; otherwise Kill would signal pid -1, which means every process
  // it may reach.
  ended_ = pid_ < 0;
}

Forked::~Forked() { Kill(); }

int Forked::Wait() {
  int status = 0;
  if (ended_ || !Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
  ended_ = true;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

void Forked::Kill() {
  if (!ended_) kill(pid_, SIGKILL);
  Wait();
}

}  // namespace qv::test
