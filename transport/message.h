// A message and its reply as they travel: one DDE execute with header and data, and an
// acknowledgement with a 32-bit number.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/conversation.h"
#include "transport/vntrapi.h"

namespace qv {

struct Message {
  // Nothing unless the packet holds a header that is sound in every field, and just its data.
  static std::optional<Message> From(const Packet& packet);

  // The header has room for only 40 characters of the destination, so the packet's item carries the
  // whole of it.
  Packet ToPacket(std::string_view service, std::string_view destination) const;

  KXNETHEADER header = {.magic = KXNET_MAGIC, .version = KXNET_VERSION};
  std::string data;
};

// Fills a name of the header with as much of the text as fits, and zeros.
void SetName(char (&field)[KXNET_MAX_NAME + 1], std::string_view text);

// What a synchronous send comes back with: the reply of the receiver's notify target, or the code
// of a failure on the way, which no target has seen.
struct Returned {
  uint32_t number = 0;
  bool answered = false;
};

// The notify target's reply.
void Reply(Conversation& conversation, uint32_t reply);
// A receiving library's, or a bridge's, refusal of a message that reached no target.
void Refuse(Conversation& conversation, uint32_t code);
// Passes on what another conversation came back with, as it came.
void PassOn(Conversation& conversation, const Returned& returned);
// What the sender makes of the receiver's answer, or of its hanging up without one.
Returned ReplyIn(const std::optional<Packet>& answer);

inline uint32_t MapError(DdeFailure failure) { return MAPERROR(static_cast<uint16_t>(failure)); }

}  // namespace qv
