// Reading ahead on a thread of its own, so that taking a file apart costs the user nothing.

#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

// The reading thread fills items in order, a batch at a time, while the user takes those filled
// before. Fill alone touches what it reads from, and the user only between a stop and the next
// call of Next. Nothing else is shared: whatever Fill cannot do goes into the item, so that the
// user meets it where a read of its own would have. The first few items after a stop are filled on
// the user's thread, which thus need not wait for another to start when it wants only those.
//
// A few batches of a bounded size are in flight, so the memory held does not grow with the file.
// The reading thread, once it has filled every batch, waits until half of them are free again and
// then fills them in one go, rather than being woken for each batch handed back: each wake-up
// costs both threads a call into the system.
template <typename Item>
class ReadAhead {
 public:
  struct Filled {
    size_t bytes = 0;   // of the source, which bounds a batch
    bool last = false;  // nothing follows; Fill is not called again until a stop
  };
  // Must not throw.
  using Fill = std::function<Filled(Item&)>;
  using Pause = std::function<void()>;

  struct Options {
    size_t items_without_thread = 256;  // after a stop, before the thread starts
    Pause pause = [] {};                // must not throw
  };

  explicit ReadAhead(Fill fill) : ReadAhead(std::move(fill), Options()) {}
  ReadAhead(Fill fill, Options options)
      : fill_(std::move(fill)),
        pause_(std::move(options.pause)),
        items_without_thread_(options.items_without_thread) {}
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() { Stop(); }

  // The next item, good until the next call or stop. Not to be called again after the last item.
  Item& Next() {
    if (!thread_.joinable() && !StartsNow()) {
      fill_(alone_);
      pause_();
      return alone_;
    }
    if (taken_ == 0 || next_item_ == current().count) TakeBatch();
    return current().items[next_item_++];
  }

  // Ends the reading thread and drops what it has filled and not yet given, so that the user may
  // move what Fill reads from.
  void Stop() {
    threadless_ = false;
    filled_alone_ = 0;
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    freed_.notify_one();
    thread_.join();
    stopping_ = false;
    filled_ = released_ = taken_ = next_item_ = 0;
  }

 private:
  static constexpr size_t kBatches = 4;
  static constexpr size_t kFreeToRefill = kBatches / 2;
  static constexpr size_t kFirstItems = 16;
  static constexpr size_t kMostItems = 256;
  static constexpr size_t kMostBytes = 256 << 10;

  struct Batch {
    std::vector<Item> items;  // kept from batch to batch, with what the items hold
    size_t count = 0;
  };

  Batch& current() { return batches_[(taken_ - 1) % kBatches]; }

  // Without a thread, too, each item is filled when it is asked for.
  bool StartsNow() {
    if (threadless_ || ++filled_alone_ <= items_without_thread_) return false;
    try {
      thread_ = std::thread([this] { Produce(); });
      return true;
    } catch (const std::system_error&) {
      threadless_ = true;
      return false;
    }
  }

  // Hands back the batch in use and waits for the next one.
  void TakeBatch() {
    std::unique_lock lock(mutex_);
    if (taken_ > released_) ++released_;
    if (MayRefill()) freed_.notify_one();
    filled_in_.wait(lock, [this] { return filled_ > taken_; });
    ++taken_;
    next_item_ = 0;
  }

  bool MayRefill() const { return kBatches - (filled_ - released_) >= kFreeToRefill; }

  // The first batches are small, so that the user, which has filled its own items until now,
  // waits little for the thread's first.
  void Produce() {
    size_t most_items = kFirstItems;
    for (bool last = false; !last; most_items = std::min(2 * most_items, kMostItems)) {
      Batch* batch;
      {
        std::unique_lock lock(mutex_);
        if (filled_ - released_ == kBatches) {
          freed_.wait(lock, [this] { return stopping_ || MayRefill(); });
        }
        if (stopping_) return;
        batch = &batches_[filled_ % kBatches];
      }
      batch->count = 0;
      for (size_t bytes = 0; !last && batch->count < most_items && bytes < kMostBytes;) {
        if (batch->items.size() == batch->count) batch->items.emplace_back();
        const Filled filled = fill_(batch->items[batch->count++]);
        bytes += filled.bytes;
        last = filled.last;
      }
      pause_();
      {
        const std::lock_guard lock(mutex_);
        ++filled_;
      }
      filled_in_.notify_one();
    }
  }

  const Fill fill_;
  const Pause pause_;
  const size_t items_without_thread_;
  std::array<Batch, kBatches> batches_;
  Item alone_;
  size_t filled_alone_ = 0;
  bool threadless_ = false;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable filled_in_;  // for the user
  std::condition_variable freed_;      // for the reading thread
  bool stopping_ = false;
  // Batches counted since the start: filled by the thread, taken and then handed back by the user.
  size_t filled_ = 0;
  size_t released_ = 0;
  size_t taken_ = 0;  // the user's own, like next_item_
  size_t next_item_ = 0;
};

}  // namespace qv
