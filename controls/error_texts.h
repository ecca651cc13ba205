// What the socket controls say about a failure.

#pragma once

#include <cstdint>
#include <string_view>

#include "platform/controlhost/control_interface.h"

namespace qv {

inline constexpr int32_t kUnknownCommand = 30000;

inline constexpr std::string_view kHostTooOld =
    "The socket control requires at least Visual Basic 2.0\nor compatible host application.";

// Hands the code's text to the host. A code without one is left to the host's own message.
void SocketReportError(ControlSite& site, int32_t code);

}  // namespace qv
