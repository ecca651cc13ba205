#include "platform/system/read_ahead.h"

#include <gmock/gmock.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace qv {
namespace {

// The source is a counter that the reading thread owns until it is stopped. Every seventh item
// is large, so that batches end by their bytes as well as by their number of items.
TEST(ReadAhead, GivesEveryItemOnceAndInOrderAcrossStops) {
  constexpr int kLast = 5000;
  int next = 0;
  ReadAhead<int> reads([&](int& item) {
    item = next++;
    return ReadAhead<int>::Filled{.bytes = item % 7 == 0 ? 100'000U : 10U, .last = item == kLast};
  });

  std::vector<int> seen;
  while (seen.size() < 1000) seen.push_back(reads.Next());
  reads.Stop();
  next = seen.back() + 1;  // where the user stands, whatever the thread had read beyond it
  while (seen.back() != kLast) seen.push_back(reads.Next());

  std::vector<int> expected(kLast + 1);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(seen, expected);

  reads.Stop();
  next = 10;
  for (int expected_item = 10; expected_item < 1000; ++expected_item) {
    ASSERT_EQ(reads.Next(), expected_item);
  }
  // The thread now waits for room, and the end stops it.
}

// A thread that waits is woken only when it can go on. Each side in turn is the slow one here, so
// that the other waits for it at nearly every batch: a wake-up that is lost would hang.
TEST(ReadAhead, NeitherSideWaitsForeverForTheOther) {
  using std::chrono::microseconds;
  constexpr int kLast = 3000;
  for (const bool user_is_slow : {true, false}) {
    int next = 0;
    ReadAhead<int> reads([&](int& item) {
      if (!user_is_slow) std::this_thread::sleep_for(microseconds(20));
      item = next++;
      return ReadAhead<int>::Filled{.bytes = 10, .last = item == kLast};
    });
    for (int expected = 0; expected <= kLast; ++expected) {
      ASSERT_EQ(reads.Next(), expected) << (user_is_slow ? "slow user" : "slow thread");
      if (user_is_slow) std::this_thread::sleep_for(microseconds(20));
    }
  }
}

}  // namespace
}  // namespace qv
