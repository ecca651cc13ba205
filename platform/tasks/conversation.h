// A DDE conversation: one transaction from a client to a service, and its answer. Each is a single
// packet on a Unix socket, so it arrives whole or not at all, and neither side ever blocks.

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/system/error.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/task_directory.h"

namespace qv {

enum class DdeFailure : uint16_t {
  kBusy = 0x4001,
  kDataTimeout = 0x4002,
  kExecuteTimeout = 0x4005,
  kLowMemory = 0x4007,
  kMemoryError = 0x4008,
  kNotProcessed = 0x4009,
  kNoConversation = 0x400A,
  kReentrancy = 0x400D,
  kServerDied = 0x400E,
};

class DdeError : public Error {
 public:
  explicit DdeError(DdeFailure failure);

  DdeFailure failure() const { return static_cast<DdeFailure>(number()); }
};

struct Packet {
  enum class Kind : uint8_t { kExecute, kRequest, kAcknowledge, kRefuse };

  Kind kind = Kind::kExecute;
  std::string topic;  // up to 255 bytes
  std::string item;   // up to 255 bytes
  std::string data;   // up to 64 KiB
  Moment sent;        // filled in on the way
};

// Whether the other end of the socket is a process of this user.
bool PeerIsSameUser(const Descriptor& socket);

class Conversation {
 public:
  // Waits up to `patience` for a service that has too many callers already (kBusy). Throws
  // DdeError.
  static Conversation Connect(const TaskDirectory& directory, SharedName service,
                              std::chrono::milliseconds patience = {});
  static bool CanConnect(const TaskDirectory& directory, SharedName service);

  explicit Conversation(Descriptor socket) : socket_(std::move(socket)) {}

  int descriptor() const { return socket_.get(); }

  // The packet is with the other side when this returns, even if the sender then ends. Throws
  // DdeError.
  void Send(const Packet& packet);
  // An answer to someone who has gone is dropped.
  void Answer(Packet::Kind kind, std::string data = {});

  // Nothing when no packet has come by the deadline, or none ever will: see ended().
  std::optional<Packet> Receive(Moment deadline = kAtOnce);
  // The other side has hung up, or sent something that is no packet.
  bool ended() const { return ended_; }

  // From now on the other side's Send fails. What it sent before can still be received.
  void StopListening();

 private:
  Descriptor socket_;
  bool ended_ = false;
};

}  // namespace qv
