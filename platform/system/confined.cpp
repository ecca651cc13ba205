#include "platform/system/confined.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/system/error.h"
#include "platform/system/guards.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

rlim_t AddressSpaceInUse() {
  rlim_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// A limit that is already tighter cannot be changed, and serves as well.
void Limit(int resource, rlim_t most) {
  const rlimit limit = {most, most};
  setrlimit(resource, &limit);
}

// Only calls that are safe in the fork of a process with threads, until `work` begins: another
// thread may have held any lock at the fork.
void Confine(const ChildLimits& limits, std::optional<rlim_t> address_space, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(EXIT_FAILURE);
  prctl(PR_SET_DUMPABLE, 0);
  Limit(RLIMIT_CPU, limits.processor.count());
  Limit(RLIMIT_CORE, 0);
  if (address_space) Limit(RLIMIT_AS, *address_space);
  for (const int number : {SIGALRM, SIGSEGV, SIGBUS, SIGABRT, SIGXCPU})
    std::signal(number, SIG_DFL);
  alarm(limits.clock.count());

  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, STDOUT_FILENO);
  dup2(nowhere, STDERR_FILENO);
}

[[noreturn]] void Serve(const ChildLimits& limits, std::optional<rlim_t> address_space,
                        pid_t parent, const std::function<int()>& work) {
  int status = EXIT_FAILURE;
  try {
    Confine(limits, address_space, parent);
    status = work();
  } catch (...) {
    // The status says it.
  }
  _exit(status);
}

// The child's own alarm may never be set, for it can block before it gets there; so the parent
// keeps the clock too.
bool EndedInTime(pid_t child, Clock::time_point deadline) {
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  const ScopeExit close_handle([&] {
    if (handle >= 0) close(handle);
  });
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (handle >= 0) {
      pollfd ended = {.fd = handle, .events = POLLIN, .revents = 0};
      const int ready = poll(&ended, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) throw SystemError(errno, "child process");
    } else {
      // Without a handle on the process, it is looked at every few milliseconds.
      siginfo_t info{};
      if (waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno != EINTR) {
        throw SystemError(errno, "child process");
      }
      if (info.si_pid == child) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

int Reap(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw SystemError(errno, "child process");
  }
  return status;
}

}  // namespace

std::optional<int> RunConfined(const ChildLimits& limits, const std::function<int()>& work) {
  std::optional<rlim_t> address_space;
  if (limits.memory) address_space = AddressSpaceInUse() + *limits.memory;
  const pid_t parent = getpid();
  const Clock::time_point deadline = Clock::now() + limits.clock;

  const pid_t child = fork();
  if (child < 0) throw SystemError(errno, "child process");
  if (child == 0) Serve(limits, address_space, parent, work);

  bool in_time = false;
  try {
    in_time = EndedInTime(child, deadline);
  } catch (...) {
    kill(child, SIGKILL);
    Reap(child);
    throw;
  }
  if (!in_time) kill(child, SIGKILL);
  const int status = Reap(child);
  if (!in_time || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace qv
