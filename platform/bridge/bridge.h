// The network bridge, for a network of one machine. It passes on the messages for this machine's
// node and the broadcasts, knows no other node, and listens on no network.

#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/tasks/conversation.h"
#include "platform/tasks/message_loop.h"
#include "platform/tasks/switchboard.h"
#include "platform/tasks/task_directory.h"

namespace qv {

class Bridge {
 public:
  explicit Bridge(const TaskDirectory& directory);

  // False when another bridge runs.
  bool is_serving() const { return service_ != nullptr; }

  // Until the last net instance has gone.
  void Run();

 private:
  // A message that has been passed on, whose sender waits for the reply.
  struct Relay {
    Relay(Conversation from, Conversation to) : sender(std::move(from)), receiver(std::move(to)) {}

    Conversation sender;
    Conversation receiver;
    std::optional<MessageLoop::Watch> for_reply;
    std::optional<MessageLoop::Watch> for_giving_up;
  };

  void Route(Transaction transaction);
  void AwaitReply(Conversation sender, Conversation receiver);

  const TaskDirectory& directory_;
  std::string node_;
  MessageLoop loop_;
  Switchboard switchboard_;
  std::unique_ptr<Switchboard::Service> service_;
  std::list<Relay> relays_;
};

}  // namespace qv
