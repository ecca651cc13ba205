#include "platform/tasks/conversation.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace qv {
namespace {

// What stands in front of a packet's topic, item and data.
struct [[gnu::packed]] Envelope {
  TaskClock::rep sent;
  Packet::Kind kind;
  uint8_t topic_size;
  uint8_t item_size;
};

constexpr size_t kLongestLabel = UINT8_MAX;
constexpr size_t kLongestData = 64 * 1024;
constexpr size_t kLongestPacket = sizeof(Envelope) + 2 * kLongestLabel + kLongestData;

const char* TextOf(DdeFailure failure) {
  switch (failure) {
    case DdeFailure::kBusy:
    case DdeFailure::kReentrancy:
      return "The other program is busy.";
    case DdeFailure::kDataTimeout:
    case DdeFailure::kExecuteTimeout:
      return "The other program did not answer in time.";
    case DdeFailure::kLowMemory:
    case DdeFailure::kMemoryError:
      return "There is no room for the message.";
    case DdeFailure::kNotProcessed:
      return "The other program refused the request.";
    case DdeFailure::kNoConversation:
      return "No program answered the call.";
    case DdeFailure::kServerDied:
      break;
  }
  return "The other program has ended.";
}

std::string Encode(const Packet& packet) {
  if (std::max(packet.topic.size(), packet.item.size()) > kLongestLabel ||
      packet.data.size() > kLongestData) {
    throw DdeError(DdeFailure::kMemoryError);
  }
  const Envelope envelope = {.sent = TaskClock::now().time_since_epoch().count(),
                             .kind = packet.kind,
                             .topic_size = static_cast<uint8_t>(packet.topic.size()),
                             .item_size = static_cast<uint8_t>(packet.item.size())};
  return std::string(reinterpret_cast<const char*>(&envelope), sizeof envelope) + packet.topic +
         packet.item + packet.data;
}

std::optional<Packet> Decode(std::string_view bytes) {
  Envelope envelope;
  if (bytes.size() < sizeof envelope) return std::nullopt;
  std::memcpy(&envelope, bytes.data(), sizeof envelope);
  bytes.remove_prefix(sizeof envelope);
  const size_t labels = envelope.topic_size + envelope.item_size;
  if (envelope.kind > Packet::Kind::kRefuse || labels > bytes.size()) return std::nullopt;
  const Moment sent{TaskClock::duration(TaskClock::rep{envelope.sent})};
  return Packet{.kind = envelope.kind,
                .topic = std::string(bytes.substr(0, envelope.topic_size)),
                .item = std::string(bytes.substr(envelope.topic_size, envelope.item_size)),
                .data = std::string(bytes.substr(labels)),
                .sent = std::clamp(sent, Moment(), TaskClock::now())};
}

// Connecting waits as long as sending may.
Descriptor MakeSocket(std::chrono::milliseconds patience) {
  const bool waits = patience.count() > 0;
  Descriptor made(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (waits ? 0 : SOCK_NONBLOCK), 0));
  if (!made) throw DdeError(DdeFailure::kLowMemory);
  if (waits) {
    const timeval limit = {patience.count() / 1000, patience.count() % 1000 * 1000};
    setsockopt(made.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  return made;
}

}  // namespace

DdeError::DdeError(DdeFailure failure) : Error(static_cast<int>(failure), TextOf(failure)) {}

bool PeerIsSameUser(const Descriptor& socket) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == geteuid();
}

Conversation Conversation::Connect(const TaskDirectory& directory, SharedName service,
                                   std::chrono::milliseconds patience) {
  const sockaddr_un address = directory.AddressOf(service);
  Descriptor socket = MakeSocket(patience);
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const bool busy = errno == EAGAIN || errno == EINTR;
    throw DdeError(busy ? DdeFailure::kBusy : DdeFailure::kNoConversation);
  }
  if (!PeerIsSameUser(socket)) throw DdeError(DdeFailure::kNoConversation);
  return Conversation(std::move(socket));
}

bool Conversation::CanConnect(const TaskDirectory& directory, SharedName service) {
  try {
    Connect(directory, service);
    return true;
  } catch (const DdeError& error) {
    return error.failure() == DdeFailure::kBusy;
  }
}

void Conversation::Send(const Packet& packet) {
  const std::string bytes = Encode(packet);
  if (send(socket_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return;
  const bool gone = errno == EPIPE || errno == ECONNRESET;
  throw DdeError(gone ? DdeFailure::kServerDied : DdeFailure::kMemoryError);
}

void Conversation::Answer(Packet::Kind kind, std::string data) {
  const std::string bytes = Encode({.kind = kind, .data = std::move(data)});
  send(socket_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::optional<Packet> Conversation::Receive(Moment deadline) {
  if (deadline != kAtOnce) socket_.AwaitInput(deadline);
  std::array<char, kLongestPacket> buffer;
  const auto receive = [&] {
    return recv(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
  };
  ssize_t size = receive();
  // The kernel looks for a packet and then for a hang-up. A peer may send and close in between.
  if (size == 0) size = receive();
  if (size < 0 && errno == EAGAIN) return std::nullopt;
  std::optional<Packet> packet;
  if (size > 0 && std::cmp_less_equal(size, buffer.size())) {
    packet = Decode({buffer.data(), static_cast<size_t>(size)});
  }
  ended_ = !packet;
  return packet;
}

void Conversation::StopListening() { shutdown(socket_.get(), SHUT_RD); }

}  // namespace qv
