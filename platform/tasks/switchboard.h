// The serving side of DDE conversations: it listens under names, turns other users away, and hands
// on each transaction that arrives. No caller can make it wait or use up its descriptors.

#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

#include "platform/tasks/conversation.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/message_loop.h"
#include "platform/tasks/task_directory.h"
#include "platform/tasks/task_list.h"

namespace qv {

struct Transaction {
  Conversation conversation;  // for the answer; the caller is cut off when it goes
  Packet packet;
};

class Switchboard {
 public:
  // A name that is served until the object goes, which must be before the switchboard does.
  class Service {
   public:
    Service(Switchboard& switchboard, std::unique_ptr<Claim> claim, Descriptor listener);

    // Gives the name up and takes in the calls that were made before, so that none is lost.
    void Close();
    // Only gives the name up. Safe in a signal handler.
    void Withdraw() { claim_->Release(); }

   private:
    Switchboard& switchboard_;
    std::unique_ptr<Claim> claim_;
    Descriptor listener_;
    std::optional<MessageLoop::Watch> watch_;
  };

  // The handler runs as a watch of the loop does: it posts whatever takes time.
  using Handler = std::function<void(Transaction)>;
  Switchboard(MessageLoop& loop, Handler handler);

  // Null when the name is served already.
  std::unique_ptr<Service> Serve(const TaskDirectory& directory, SharedName name);

 private:
  // One who has connected and sent nothing yet.
  struct Caller {
    explicit Caller(Conversation accepted) : conversation(std::move(accepted)) {}

    Conversation conversation;
    std::optional<MessageLoop::Watch> watch;
  };
  using Callers = std::list<Caller>;

  bool AcceptSome(const Descriptor& listener);
  void Admit(Conversation conversation);
  void Hear(Callers::iterator caller);
  void DismissOldestCaller();

  MessageLoop& loop_;
  Handler handler_;
  Callers callers_;  // oldest first
};

}  // namespace qv
