/*
 * Wraps the generic Control in typed calls for sockets, turning a send into a series of property
 * Sets and the ReceiveMessage event into a function that returns a number.
 */
#include "platform/controlhost/socket_control.h"

#include <span>
#include <utility>
#include <variant>

namespace qv {
namespace {

// Positions in the event's argument list, so the order matters.
enum EventArgument { kOrig, kMsgLen, kMsg, kRetCode };

constexpr int32_t kSendCommand = 1;

}  // namespace

SocketControl::SocketControl(ControlHost& host, Kind kind, const std::string& SocketName)
    : Control(host, kind == Kind::kClient ? "VNCL" : "VNSV",
              {{"SocketName", SocketName}, {"Priority", 100}, {"Timeout", -1}}) {}

void SocketControl::OnReceiveMessage(Receiver receiver) {
  On("ReceiveMessage", [receiver = std::move(receiver)](std::span<PropertyValue> arguments) {
    // The handler's result goes back to the control through the argument itself.
    arguments[kRetCode] =
        receiver(std::get<std::string>(arguments[kOrig]), std::get<std::string>(arguments[kMsg]));
  });
}

// Flags comes first: what the last send left in it must not outlive a refused Dest.
void SocketControl::Send(const std::string& Dest, const std::string& Msg, Delivery delivery) {
  Set("Flags", static_cast<int32_t>(delivery));
  Set("Msg", Msg);
  Set("MsgLen", static_cast<int32_t>(Msg.size()));
  Set("Dest", Dest);
  // Must come last: it starts the send with what the other properties hold by then.
  Set("Command", kSendCommand);
}

}  // namespace qv
