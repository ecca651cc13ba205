/*
 * Checks what RunConfined gives back for work that returns, throws, runs out of memory, crashes or
 * must be stopped. One test runs a table of such work under common limits; the other blocks the
 * child on a mutex that was locked when it was forked.
 */
#include "platform/system/confined.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace qv {
namespace {

using std::chrono_literals::operator""s;

// The table's string of 1 GiB cannot fit into these 64 MiB.
constexpr ChildLimits kLimits = {.processor = 1s, .clock = 2s, .memory = size_t{64} << 20};

TEST(Confined, AnswersWhatTheWorkSaidAndNothingOfAWorkThatWasStopped) {
  const struct {
    const char* name;
    std::function<int()> work;
    std::optional<int> status;
  } kCases[] = {
      {"returns", [] { return 7; }, 7},
      {"throws", []() -> int { throw std::runtime_error("confused"); }, EXIT_FAILURE},
      {"runs out of memory",
       [] { return static_cast<int>(std::string(size_t{1} << 30, 'x').size()); }, EXIT_FAILURE},
      {"crashes",
       []() -> int {
         std::raise(SIGSEGV);
         return 0;
       },
       std::nullopt},
      {"spins",
       []() -> int {
         // Volatile keeps the loop from being optimised away. It uses up the second of processor
         // time before the two seconds of the clock.
         for (volatile bool spinning = true; spinning;) continue;
         return 0;
       },
       std::nullopt},
      {"sleeps",
       []() -> int {
         // Sleeping uses hardly any processor time, so the clock has to end this one.
         std::this_thread::sleep_for(60s);
         return 0;
       },
       std::nullopt},
  };
  testing::internal::CaptureStderr();
  for (const auto& [name, work, status] : kCases)
    EXPECT_EQ(RunConfined(kLimits, work), status) << name;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A lock that another thread held at the fork is never released in the child, which then waits
// without using the processor.
TEST(Confined, AChildThatWaitsForAnInheritedLockIsStoppedByTheClock) {
  std::mutex inherited;
  std::promise<void> locked, forked;
  std::thread holder([&] {
    const std::lock_guard hold(inherited);
    locked.set_value();
    forked.get_future().wait();
  });
  // Without this wait the fork could come before the holder has the lock, and the child would
  // simply return 0.
  locked.get_future().wait();
  const auto status = RunConfined({.processor = 60s, .clock = 1s, .memory = std::nullopt}, [&] {
    const std::lock_guard wait(inherited);
    return 0;
  });
  forked.set_value();
  holder.join();
  EXPECT_EQ(status, std::nullopt);
}

}  // namespace
}  // namespace qv
