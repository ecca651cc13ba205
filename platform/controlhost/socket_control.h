// A Vantrel socket control, with its event and its send in plain types. Messages are bytes.
//
//   ControlHost host({.serve_windows = [] { QCoreApplication::processEvents(); }});
//   SocketControl socket(host, SocketControl::Kind::kServer, "QUORVL");
//   socket.OnReceiveMessage([](const std::string& Orig, const std::string& Msg) { return 0; });
//   // and socket.Dispatch() whenever socket.descriptor() is readable
//
// The socket controls of a program share one descriptor and one mode, and the control made last
// sets the mode. A program that clients must reach makes its server control last.

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/controlhost/control.h"
#include "platform/controlhost/control_host.h"

namespace qv {

class SocketControl : public Control {
 public:
  enum class Kind { kClient, kServer };
  enum class Delivery { kSynchronous = 0, kQueued = 1, kAsynchronous = 4 };

  // Opens the socket. Priority starts at 100 and Timeout at -1, which is no limit.
  SocketControl(ControlHost& host, Kind kind, const std::string& SocketName);

  // The handler returns the RetCode.
  using Receiver = std::function<int32_t(const std::string& Orig, const std::string& Msg)>;
  void OnReceiveMessage(Receiver receiver);

  // Sets the properties, then Command. A reply that is not 0 is thrown like a failure, as an Error
  // of that number; after a send that waited, the transport's answered flag in Flags tells which.
  void Send(const std::string& Dest, const std::string& Msg,
            Delivery delivery = Delivery::kSynchronous);
};

}  // namespace qv
