/*
 * Accepts connections under each served name and makes Transactions of them for the handler. A
 * listener's watch calls AcceptSome, which passes callers of the same user to Admit. A caller
 * whose packet is already there goes straight to the handler; a silent one waits in callers_ with
 * a watch of its own until Hear reads its packet or finds it gone. When descriptors or places run
 * out, the oldest silent caller is dismissed.
 */
#include "platform/tasks/switchboard.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include "platform/system/error.h"

namespace qv {
namespace {

// Bounds one run of the watch, so that a stream of callers cannot starve the loop's other watches.
constexpr int kCallsPerRound = 64;
constexpr size_t kMostSilentCallers = 128;

Descriptor Listen(const sockaddr_un& address) {
  Descriptor listener = Descriptor::Checked(
      socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0), address.sun_path);
  // bind fails where a file exists; Claim::Take has already unlinked what a killed holder left.
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), SOMAXCONN) != 0) {
    throw SystemError(errno, address.sun_path);
  }
  return listener;
}

}  // namespace

Switchboard::Service::Service(Switchboard& switchboard, std::unique_ptr<Claim> claim,
                              Descriptor listener)
    : switchboard_(switchboard), claim_(std::move(claim)), listener_(std::move(listener)) {
  watch_.emplace(switchboard.loop_, listener_.get(),
                 [this] { switchboard_.AcceptSome(listener_); });
}

void Switchboard::Service::Close() {
  // The name goes first, so that no new caller finds the socket and the loop below can run dry.
  Withdraw();
  watch_.reset();
  for (bool more = true; more;) more = switchboard_.AcceptSome(listener_);
  listener_.Close();
}

Switchboard::Switchboard(MessageLoop& loop, Handler handler)
    : loop_(loop), handler_(std::move(handler)) {}

std::unique_ptr<Switchboard::Service> Switchboard::Serve(const TaskDirectory& directory,
                                                         SharedName name) {
  std::unique_ptr<Claim> claim = Claim::Take(directory, name);
  if (!claim) return nullptr;
  return std::make_unique<Service>(*this, std::move(claim), Listen(directory.AddressOf(name)));
}

// True when there may be more.
bool Switchboard::AcceptSome(const Descriptor& listener) {
  for (int call = 0; call < kCallsPerRound; ++call) {
    Descriptor socket(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (socket) {
      if (PeerIsSameUser(socket)) Admit(Conversation(std::move(socket)));
    } else if (errno == EMFILE && !callers_.empty()) {
      DismissOldestCaller();
    } else {
      return false;
    }
  }
  return true;
}

void Switchboard::Admit(Conversation conversation) {
  // One of them may have sent by now, and be this very caller. Its messages must stay in order.
  for (auto earlier = callers_.begin(); earlier != callers_.end();) Hear(earlier++);

  if (std::optional<Packet> packet = conversation.Receive()) {
    return handler_({std::move(conversation), std::move(*packet)});
  }
  if (conversation.ended()) return;
  if (callers_.size() == kMostSilentCallers) DismissOldestCaller();
  const auto caller = callers_.emplace(callers_.end(), std::move(conversation));
  caller->watch.emplace(loop_, caller->conversation.descriptor(), [this, caller] { Hear(caller); });
}

void Switchboard::Hear(Callers::iterator caller) {
  std::optional<Packet> packet = caller->conversation.Receive();
  if (!packet && !caller->conversation.ended()) return;
  Conversation conversation = std::move(caller->conversation);
  // Erasing ends the watch that may be running this very call, so conversation and packet are in
  // locals by now.
  callers_.erase(caller);
  if (packet) handler_({std::move(conversation), std::move(*packet)});
}

// Either the caller's Send fails or its packet is handed on, so none is lost unnoticed.
void Switchboard::DismissOldestCaller() {
  Conversation conversation = std::move(callers_.front().conversation);
  callers_.pop_front();
  // Sending is stopped before the last look; the other way round, a packet sent in between would
  // vanish with the conversation.
  conversation.StopListening();
  if (std::optional<Packet> packet = conversation.Receive()) {
    handler_({std::move(conversation), std::move(*packet)});
  }
}

}  // namespace qv
