#include "transport/net_instance.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/system/guards.h"
#include "transport/guarded.h"
#include "transport/names.h"
#include "transport/shared_names.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

constexpr std::chrono::milliseconds kFilterInterval(25);
constexpr std::chrono::milliseconds kTimeForSendToReturn(200);

bool ModeAccepts(uint32_t sender, uint16_t receiver) {
  switch (receiver) {
    case MODE_DEFAULT:
      return sender == MODE_DEFAULT || sender == MODE_SERVER;
    case MODE_SERVER:
      return true;
    case MODE_CLIENT:
      return sender == MODE_SERVER;
    default:
      return false;
  }
}

}  // namespace

NetInstance::NetInstance(Windows& windows)
    : windows_(windows),
      id_(getpid()),
      registry_(std::in_place, directory_, kNetInstances),
      was_first_(!registry_->HasOthers()),
      close_driver_line_(HoldLine(directory_, WM_KXNET_CLOSEDRIVER)),
      switchboard_(loop_, [this](Transaction transaction) { DDECALLBACK(this, &transaction); }) {
  registry_->Join();
}

uint32_t NetInstance::CreateObjectWindow() {
  object_window_ = windows_.Create(OBJWINPROC, this);
  return object_window_ ? 0 : KXERR_OBJECT_WINDOW;
}

void NetInstance::Close() {
  terminate_requested = true;
  loop_.Close();
  sockets_.clear();
  windows_.Destroy(std::exchange(object_window_, 0));
  registry_.reset();
  close_driver_line_.Close();
}

void NetInstance::WithdrawNames() {
  for (auto& [handle, socket] : sockets_) socket.service->Withdraw();
}

const SocketRecord* NetInstance::OpenSocket(const std::string& name, uintptr_t notify_target) {
  auto service = switchboard_.Serve(directory_, {SharedName::Kind::kSocket, name});
  if (!service) return nullptr;
  const uint32_t handle = ++last_handle_;
  return &(sockets_[handle] = {handle, name, notify_target, std::move(service)});
}

void NetInstance::FreeSocket(uint32_t handle) {
  // Taken out first, so that those who have called already hear that the socket is gone.
  if (const auto socket = sockets_.extract(handle)) socket.mapped().service->Close();
}

SocketRecord* NetInstance::FindSocketByHandle(uint32_t handle) {
  const auto found = sockets_.find(handle);
  return found == sockets_.end() ? nullptr : &found->second;
}

SocketRecord* NetInstance::FindSocketInInstance(std::string_view name) {
  for (auto& [handle, socket] : sockets_) {
    if (IsSameName(socket.name, name)) return &socket;
  }
  return nullptr;
}

void NetInstance::DeliverMessage(Transaction transaction) {
  Conversation& conversation = transaction.conversation;
  std::optional<Message> message = Message::From(transaction.packet);
  if (!message) return conversation.Answer(Packet::Kind::kRefuse);

  const KXNETHEADER header = message->header;
  SocketRecord* socket = FindSocketInInstance(SplitDestination(header.destination).socket);
  if (!socket) return Refuse(conversation, KXERR_NO_SOCKET);
  if (!ModeAccepts(header.mode, mode)) return Refuse(conversation, KXERR_NOT_PROCESSED);

  if (header.flags & SEND_QUEUED) {
    QueueIncomingMessage(*socket, std::move(*message));
    return Reply(conversation, 0);
  }
  PostedMessage posted = {std::move(*message)};
  if (!(header.flags & SEND_ASYNC)) posted.conversation = std::move(conversation);
  PostToObjectWindow(WM_KXNET_EXECUTE, socket->handle, std::move(posted), transaction.packet.sent);
}

void NetInstance::QueueIncomingMessage(SocketRecord& socket, Message message) {
  const uint16_t priority = message.header.priority;
  socket.queue.emplace(priority, std::move(message));
  ++messages_queued_;
}

uint32_t NetInstance::Receive(uint32_t handle) {
  SocketRecord* socket = FindSocketByHandle(handle);
  if (!socket) return KXERR_NO_SOCKET;
  loop_.CollectPending();
  if (socket->queue.empty()) return KXERR_QUEUE_EMPTY;

  Message message = std::move(socket->queue.extract(socket->queue.begin()).mapped());
  if (!ModeAccepts(message.header.mode, mode)) return KXERR_NOT_PROCESSED;
  PostToObjectWindow(WM_KXNET_QUEUED, handle, {std::move(message)}, TaskClock::now());
  return 0;
}

void NetInstance::PostToObjectWindow(uint32_t window_message, uint32_t handle, PostedMessage posted,
                                     Moment sent) {
  const auto held = std::make_shared<PostedMessage>(std::move(posted));
  loop_.Post([=, this] { windows_.Send(object_window_, window_message, handle, held.get()); },
             sent);
}

uint32_t NetInstance::CallNotifyTarget(uint32_t handle, const Message& message) {
  const SocketRecord* socket = FindSocketByHandle(handle);
  if (!socket) return KXERR_NO_SOCKET;
  return windows_.Notify(socket->notify_target, {.sender = message.header.sender,
                                                 .length = message.header.length,
                                                 .data = message.data.data()});
}

int NetInstance::Dispatch(Moment deadline) {
  const unsigned queued_before = messages_queued_;
  int count = 0;
  do {
    loop_.Collect(deadline);
    count = loop_.RunPosted([this](Moment sent) { return !MustWaitForSendToReturn(sent); });
    count += static_cast<int>(messages_queued_ - queued_before);
  } while (count == 0 && registry_ && TaskClock::now() < deadline);
  return count;
}

// A dispatch inside a waiting send holds back what follows the answer, as the send itself does. It
// does so only briefly: the code that dispatches may keep the send from returning for minutes.
bool NetInstance::MustWaitForSendToReturn(Moment sent) {
  if (!pending_ || !pending_->WasSentBefore(sent)) return false;
  const std::optional<Packet>& answer = pending_->answer();
  return answer && TaskClock::now() < answer->sent + kTimeForSendToReturn;
}

// The answer takes its place among the messages by when it was sent. So results that a receiver
// sends from its handler are there when the send returns, and its next message finds the send over
// and may be answered with another.
Returned NetInstance::AwaitReply(Conversation conversation, Moment deadline,
                                 uintptr_t senders_target) {
  PendingAnswer pending(loop_, std::move(conversation));
  const ScopedValue waiting(pending_, &pending);
  const auto precedes_answer = [&](Moment sent) { return !pending.WasSentBefore(sent); };

  Moment next_filter = DeadlineAfter(kFilterInterval);
  for (bool in_time = true; in_time && !pending.is_settled() && !terminate_requested;) {
    if (TaskClock::now() >= next_filter) {
      const bool again = windows_.Send(senders_target, WM_KXNET_WAITING).value_or(0);
      next_filter = again ? DeadlineAfter(kFilterInterval) : kNever;
    } else {
      loop_.Collect(std::min(deadline, next_filter));
      loop_.RunPosted(precedes_answer);
    }
    in_time = TaskClock::now() < deadline;
  }

  pending.Poll();
  if (pending.answer() && !terminate_requested) {
    loop_.CollectPending();
    loop_.RunPosted(precedes_answer);
  }
  if (terminate_requested) return {KXERR_TERMINATED};
  return pending.is_settled() ? ReplyIn(pending.answer())
                              : Returned{MapError(DdeFailure::kExecuteTimeout)};
}

}  // namespace qv

void DDECALLBACK(void* instance, void* transaction) {
  if (!instance || !transaction) return;
  qv::Guarded([&] {
    static_cast<qv::NetInstance*>(instance)->DeliverMessage(
        std::move(*static_cast<qv::Transaction*>(transaction)));
  });
}

uint32_t OBJWINPROC(void* instance, uint32_t message, uintptr_t socket, void* posted) {
  if (message != WM_KXNET_EXECUTE && message != WM_KXNET_QUEUED) return 0;
  if (!instance || !posted) return 0;
  qv::Guarded([&] {
    auto& delivery = *static_cast<qv::PostedMessage*>(posted);
    const uint32_t reply =
        static_cast<qv::NetInstance*>(instance)->CallNotifyTarget(socket, delivery.message);
    if (delivery.conversation) qv::Reply(*delivery.conversation, reply);
  });
  return 0;
}
