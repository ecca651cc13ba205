// A message loop that folds into any other: it has one descriptor, readable while there is work.
//
// Work is of two kinds. Watches take input in and return quickly. Posted messages run the owner's
// code, which may take minutes, dispatch in turn, or destroy the loop.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/tasks/descriptor.h"

namespace qv {

class MessageLoop {
  struct State;

 public:
  // Watches a descriptor until the object goes, which must be before the descriptor is closed.
  class Watch {
   public:
    // `on_input` may be called when there is none. It may end watches, but must not dispatch.
    Watch(MessageLoop& loop, int descriptor, std::function<void()> on_input);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    std::shared_ptr<State> state_;
    int descriptor_;
  };

  MessageLoop();
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  int descriptor() const;

  // Messages run in the order in which they were sent, whatever way they came by.
  void Post(std::function<void()> message, Moment sent = TaskClock::now());

  // Waits for work until the deadline and runs the watches that have input; false when none had.
  bool Collect(Moment deadline);
  // Takes in all that has arrived. A flood that never ends does not keep it from returning.
  void CollectPending();

  // Runs the messages posted so far, up to the first that is not due, and says how many it ran.
  int RunPosted(const std::function<bool(Moment sent)>& is_due = nullptr);

  // Collect, then RunPosted.
  void Dispatch(Moment deadline = kAtOnce);

  // Drops the posted messages and watches no more. It changes nothing that a forked child shares
  // with its parent, so a child calls it before it destroys the watches it has inherited.
  void Close();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qv
