// The answer that a conversation waits for, taken in by a message loop.

#pragma once

#include <optional>
#include <utility>

#include "platform/tasks/conversation.h"
#include "platform/tasks/message_loop.h"

namespace qv {

class PendingAnswer {
 public:
  PendingAnswer(MessageLoop& loop, Conversation conversation)
      : conversation_(std::move(conversation)) {
    watch_.emplace(loop, conversation_.descriptor(), [this] { Poll(); });
  }

  // The answer has come, or the receiver has hung up.
  bool is_settled() const { return !watch_; }
  const std::optional<Packet>& answer() const { return answer_; }

  // Looks now, without waiting for the loop to.
  void Poll() {
    if (is_settled()) return;
    answer_ = conversation_.Receive();
    if (answer_ || conversation_.ended()) watch_.reset();
  }

  bool WasSentBefore(Moment moment) {
    Poll();
    return answer_ && answer_->sent < moment;
  }

 private:
  Conversation conversation_;
  std::optional<Packet> answer_;
  std::optional<MessageLoop::Watch> watch_;
};

}  // namespace qv
