/*
 * Runs a parser in a confined child process and brings its answer back through an anonymous file
 * in memory. The child writes to the descriptor it shares with its parent, which reads the answer
 * only after a successful exit.
 */
#include "platform/worksheets/isolation.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/confined.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"

namespace qv::wks {
namespace {

constexpr size_t kLeastMemory = 256 << 20;
constexpr size_t kMemoryPerByte = 256;
constexpr size_t kLeastSeconds = 3;
constexpr size_t kBytesPerSecond = 100'000;
// On a busy machine the clock runs far ahead of the processor time that a process is given.
constexpr size_t kClockPerProcessorSecond = 30;

// An input of 1,000,000 bytes gets 3 + 10 = 13 seconds of processor time, 390 on the clock, and
// 256,000,000 bytes on top of the least memory.
ChildLimits LimitsFor(size_t input_size) {
  const std::chrono::seconds seconds(kLeastSeconds + input_size / kBytesPerSecond);
  return {.processor = seconds,
          .clock = seconds * kClockPerProcessorSecond,
          .memory = kLeastMemory + kMemoryPerByte * input_size};
}

[[noreturn]] void ThrowSystemError() { throw SystemError(errno, "worksheet reader"); }

}  // namespace

std::optional<std::string> ParseIsolated(size_t input_size,
                                         const std::function<std::string()>& parse) {
  const int answer = memfd_create("worksheet", MFD_CLOEXEC);
  if (answer < 0) ThrowSystemError();
  const ScopeExit close_answer([&] { close(answer); });

  const auto status = RunConfined(LimitsFor(input_size), [&] {
    const std::string bytes = parse();
    // A partial write counts as failure, so that no answer arrives cut short. An empty answer is a
    // success.
    return write(answer, bytes.data(), bytes.size()) == std::ssize(bytes) ? EXIT_SUCCESS
                                                                          : EXIT_FAILURE;
  });
  if (status != EXIT_SUCCESS) return std::nullopt;

  std::string bytes(lseek(answer, 0, SEEK_END), '\0');
  // Reads from offset 0 explicitly, because the file position is at the end by now.
  if (pread(answer, bytes.data(), bytes.size(), 0) != std::ssize(bytes)) ThrowSystemError();
  return bytes;
}

}  // namespace qv::wks
