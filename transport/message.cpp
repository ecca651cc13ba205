/*
 * Turns a message into a DDE execute packet and back, and carries a 32-bit answer the other way.
 * ToPacket puts the data right behind the raw header, and From accepts a packet only if the two
 * agree. The receiver answers through Reply or Refuse, ReplyIn turns that answer into a Returned
 * for the sender, and PassOn repeats such a result on another conversation.
 */
#include "transport/message.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/system/bytes.h"

namespace qv {
namespace {

// The header travels as its bytes in memory, so a change in its size or padding would break the
// exchange with the other side.
static_assert(sizeof(KXNETHEADER) == 106);

bool IsTerminated(const char (&name)[KXNET_MAX_NAME + 1]) {
  return std::memchr(name, '\0', sizeof name) != nullptr;
}

// The length in the header must match the bytes that really arrived, so a cut or extended message
// is refused, as is one without data.
bool IsSound(const KXNETHEADER& header, size_t length) {
  return header.magic == KXNET_MAGIC && header.version == KXNET_VERSION &&
         IsTerminated(header.sender) && IsTerminated(header.destination) &&
         header.length == length && length >= 1 && length <= KXNET_MAX_LENGTH;
}

}  // namespace

std::optional<Message> Message::From(const Packet& packet) {
  Message message;
  if (packet.kind != Packet::Kind::kExecute || packet.data.size() < sizeof message.header) {
    return std::nullopt;
  }
  std::memcpy(&message.header, packet.data.data(), sizeof message.header);
  message.data = packet.data.substr(sizeof message.header);
  if (!IsSound(message.header, message.data.size())) return std::nullopt;
  return message;
}

Packet Message::ToPacket(std::string_view service, std::string_view destination) const {
  return {.topic = std::string(service),
          .item = std::string(destination),
          .data = std::string(reinterpret_cast<const char*>(&header), sizeof header) + data};
}

// At most KXNET_MAX_NAME characters are copied into a field one longer, so a zero always remains
// at the end, as IsTerminated demands.
void SetName(char (&field)[KXNET_MAX_NAME + 1], std::string_view text) {
  std::ranges::fill(field, '\0');
  text.copy(field, KXNET_MAX_NAME);
}

void Reply(Conversation& conversation, uint32_t reply) {
  std::string bytes;
  AppendLe<uint32_t>(bytes, reply);
  conversation.Answer(Packet::Kind::kAcknowledge, std::move(bytes));
}

void Refuse(Conversation& conversation, uint32_t code) {
  std::string bytes;
  AppendLe<uint32_t>(bytes, code);
  conversation.Answer(Packet::Kind::kRefuse, std::move(bytes));
}

void PassOn(Conversation& conversation, const Returned& returned) {
  returned.answered ? Reply(conversation, returned.number) : Refuse(conversation, returned.number);
}

// Only an acknowledgement of exactly four bytes counts as answered. A refusal passes its own code
// on if it has one.
Returned ReplyIn(const std::optional<Packet>& answer) {
  if (!answer) return {MapError(DdeFailure::kServerDied)};
  const bool has_number = answer->data.size() == sizeof(uint32_t);
  if (answer->kind == Packet::Kind::kRefuse) {
    return {has_number ? LoadLe<uint32_t>(answer->data, 0) : MapError(DdeFailure::kNotProcessed)};
  }
  if (answer->kind != Packet::Kind::kAcknowledge) return {MapError(DdeFailure::kNotProcessed)};
  if (!has_number) return {KXERR_DISCONNECTED};
  return {LoadLe<uint32_t>(answer->data, 0), true};
}

}  // namespace qv

uint32_t MAPERROR(uint16_t dde_error) {
  using enum qv::DdeFailure;
  switch (static_cast<qv::DdeFailure>(dde_error)) {
    case kBusy:
    case kReentrancy:
      return KXERR_PENDING;
    case kDataTimeout:
    case kExecuteTimeout:
      return KXERR_TIMEOUT;
    case kLowMemory:
    case kMemoryError:
      return KXERR_MEMORY;
    case kNotProcessed:
      return KXERR_NOT_PROCESSED;
    case kNoConversation:
      return KXERR_NO_CONNECTION;
    case kServerDied:
      return KXERR_ABORTED;
  }
  // Zero means no error and stays zero; a number that no case names becomes the general system
  // error.
  return dde_error == 0 ? 0 : KXERR_SYSTEM;
}
