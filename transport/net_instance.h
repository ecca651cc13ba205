// A task's net instance: its sockets, and the way of a message from its arrival to a notify target.
// Functions that return a number return a code of vntrapi.h.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/conversation.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/message_loop.h"
#include "platform/tasks/switchboard.h"
#include "platform/tasks/task_directory.h"
#include "platform/tasks/task_list.h"
#include "transport/message.h"
#include "transport/pending_answer.h"
#include "transport/windows.h"

namespace qv {

// A notify target may close any socket, so no pointer to one is kept across a delivery.
struct SocketRecord {
  uint32_t handle;
  std::string name;
  uintptr_t notify_target;
  std::unique_ptr<Switchboard::Service> service;
  std::multimap<uint16_t, Message> queue;  // by priority, and equal ones as they came
};

// What the object window is posted.
struct PostedMessage {
  Message message;
  std::optional<Conversation> conversation;  // while a sender waits for the reply
};

class NetInstance {
 public:
  // Enters the registry. Throws when there is none.
  explicit NetInstance(Windows& windows);
  ~NetInstance() { Close(); }

  uint32_t CreateObjectWindow();
  // Frees the sockets and leaves the registry. Calls that are under way in the instance return.
  void Close();
  // Only gives the socket names up. Safe in a signal handler.
  void WithdrawNames();

  uint32_t id() const { return id_; }
  bool was_first() const { return was_first_; }
  const TaskDirectory& directory() const { return directory_; }
  MessageLoop& loop() { return loop_; }

  uint16_t mode = MODE_DEFAULT;
  bool terminate_requested = false;

  // The name must be valid. Null when it is taken.
  const SocketRecord* OpenSocket(const std::string& name, uintptr_t notify_target);
  void FreeSocket(uint32_t handle);
  SocketRecord* FindSocketByHandle(uint32_t handle);
  bool has_sockets() const { return !sockets_.empty(); }

  // The stations of an incoming message.
  void DeliverMessage(Transaction transaction);
  uint32_t Receive(uint32_t handle);
  uint32_t CallNotifyTarget(uint32_t handle, const Message& message);

  // The number of messages that it delivered or queued.
  int Dispatch(Moment deadline);

  // Delivers messages until the answer comes, and returns the reply or the code for its absence.
  Returned AwaitReply(Conversation conversation, Moment deadline, uintptr_t senders_target);
  bool synchronous_send_waiting() const { return pending_ != nullptr; }

 private:
  SocketRecord* FindSocketInInstance(std::string_view name);
  void QueueIncomingMessage(SocketRecord& socket, Message message);
  void PostToObjectWindow(uint32_t window_message, uint32_t handle, PostedMessage posted,
                          Moment sent);
  bool MustWaitForSendToReturn(Moment sent);

  Windows& windows_;
  uint16_t object_window_ = 0;
  uint32_t id_;
  TaskDirectory directory_;
  std::optional<Roster> registry_;  // until closed
  bool was_first_;
  Descriptor close_driver_line_;
  MessageLoop loop_;
  Switchboard switchboard_;
  std::map<uint32_t, SocketRecord> sockets_;
  uint32_t last_handle_ = 0;
  unsigned messages_queued_ = 0;
  PendingAnswer* pending_ = nullptr;
};

}  // namespace qv
