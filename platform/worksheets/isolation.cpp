#include "platform/worksheets/isolation.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "platform/system/error.h"
#include "platform/system/guards.h"

namespace qv::wks {
namespace {

constexpr rlim_t kLeastMemory = 256 << 20;
constexpr rlim_t kMemoryPerByte = 256;
constexpr rlim_t kLeastSeconds = 3;
constexpr rlim_t kBytesPerSecond = 100'000;
// On a busy machine the clock runs far ahead of the processor time that a process is given.
constexpr rlim_t kClockPerProcessorSecond = 30;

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

void Confine(size_t input_size) {
  const rlim_t seconds = kLeastSeconds + input_size / kBytesPerSecond;
  Limit(RLIMIT_AS, AddressSpaceInUse() + kLeastMemory + kMemoryPerByte * input_size);
  Limit(RLIMIT_CPU, seconds);
  prctl(PR_SET_DUMPABLE, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (const int number : {SIGALRM, SIGSEGV, SIGBUS, SIGABRT}) std::signal(number, SIG_DFL);
  alarm(seconds * kClockPerProcessorSecond);

  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, STDOUT_FILENO);
  dup2(nowhere, STDERR_FILENO);
}

// Leaves by _exit: the buffers and the destructors that it inherited are the parent's business.
[[noreturn]] void Serve(int answer, size_t input_size, const std::function<std::string()>& parse) {
  try {
    Confine(input_size);
    const std::string bytes = parse();
    _exit(write(answer, bytes.data(), bytes.size()) == std::ssize(bytes) ? EXIT_SUCCESS
                                                                         : EXIT_FAILURE);
  } catch (...) {
    _exit(EXIT_FAILURE);
  }
}

[[noreturn]] void ThrowSystemError() { throw SystemError(errno, "worksheet reader"); }

bool Succeeded(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) ThrowSystemError();
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
}

}  // namespace

std::optional<std::string> ParseIsolated(size_t input_size,
                                         const std::function<std::string()>& parse) {
  const int answer = memfd_create("worksheet", MFD_CLOEXEC);
  if (answer < 0) ThrowSystemError();
  const ScopeExit close_answer([&] { close(answer); });

  const pid_t child = fork();
  if (child < 0) ThrowSystemError();
  if (child == 0) Serve(answer, input_size, parse);
  if (!Succeeded(child)) return std::nullopt;

  std::string bytes(lseek(answer, 0, SEEK_END), '\0');
  if (pread(answer, bytes.data(), bytes.size(), 0) != std::ssize(bytes)) ThrowSystemError();
  return bytes;
}

}  // namespace qv::wks
