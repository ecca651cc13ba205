/*
 * Passes messages between the sockets of one machine. Run turns the loop, the switchboard hands
 * each transaction to Route, and Route checks it, connects to the socket named in its destination
 * and sends the message on. Unless the message is asynchronous, AwaitReply then keeps both
 * conversations in relays_ until one of its two watches ends the relay.
 */
#include "platform/bridge/bridge.h"

#include <sys/utsname.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "platform/tasks/descriptor.h"
#include "platform/tasks/task_list.h"
#include "transport/message.h"
#include "transport/names.h"
#include "transport/shared_names.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

constexpr std::chrono::milliseconds kPatienceWithBusyReceiver(1000);

// The host name without its domain, and no more of it than a destination can hold.
std::string NodeName() {
  utsname system = {};
  uname(&system);
  const std::string_view host = system.nodename;
  // Without a dot, find gives npos and substr keeps the whole name.
  return std::string(host.substr(0, host.find('.')).substr(0, KXNET_MAX_NODE));
}

}  // namespace

Bridge::Bridge(const TaskDirectory& directory)
    : directory_(directory),
      node_(NodeName()),
      switchboard_(loop_, std::bind_front(&Bridge::Route, this)),
      service_(switchboard_.Serve(directory, kBridgeService)) {}

void Bridge::Run() {
  bool closing = false;
  const Descriptor line = WatchLine(directory_, WM_KXNET_CLOSEDRIVER);
  // Declared after the descriptor it watches, so that the watch goes first. Its function only sets
  // the flag, which the loop sees once Dispatch returns.
  const MessageLoop::Watch watch(loop_, line.get(), [&] { closing = true; });
  while (!closing) loop_.Dispatch(kNever);
}

void Bridge::Route(Transaction transaction) {
  auto& [sender, packet] = transaction;
  std::optional<Message> message = Message::From(packet);
  // A packet that makes no sense here is refused as such; a sound message for an unknown node or
  // socket gets an error number through Refuse.
  if (!message || packet.topic != kBridgeService.text || VALIDATEDEST(packet.item.c_str()) != 0) {
    return sender.Answer(Packet::Kind::kRefuse);
  }
  const auto [node, socket] = SplitDestination(packet.item.c_str());
  if (node != kBroadcastNode && !IsSameName(node, node_)) return Refuse(sender, KXERR_UNKNOWN_NODE);

  // With the node in front, the header may have had no room for the end of the socket's name.
  SetName(message->header.destination, socket);
  try {
    Conversation receiver = Conversation::Connect(directory_, {SharedName::Kind::kSocket, socket},
                                                  kPatienceWithBusyReceiver);
    receiver.Send(message->ToPacket(socket, packet.item));
    if (!(message->header.flags & SEND_ASYNC)) AwaitReply(std::move(sender), std::move(receiver));
  } catch (const DdeError& error) {
    const bool unknown = error.failure() == DdeFailure::kNoConversation;
    Refuse(sender, unknown ? uint32_t{KXERR_NO_SOCKET} : MapError(error.failure()));
  }
}

void Bridge::AwaitReply(Conversation sender, Conversation receiver) {
  // Both watches hold this iterator, which a list keeps valid while other relays come and go.
  const auto relay = relays_.emplace(relays_.end(), std::move(sender), std::move(receiver));
  relay->for_reply.emplace(loop_, relay->receiver.descriptor(), [this, relay] {
    const std::optional<Packet> answer = relay->receiver.Receive();
    // Without an answer the relay waits on, unless the receiver has ended; ReplyIn then has to
    // make a reply from no packet.
    if (!answer && !relay->receiver.ended()) return;
    PassOn(relay->sender, ReplyIn(answer));
    // Comes last, because the conversations and both watches go with the relay.
    relays_.erase(relay);
  });
  relay->for_giving_up.emplace(loop_, relay->sender.descriptor(), [this, relay] {
    // A sender that speaks again or goes away is taken to have stopped waiting, and any later
    // answer is dropped.
    if (relay->sender.Receive() || relay->sender.ended()) relays_.erase(relay);
  });
}

}  // namespace qv
