// Carries out the messages that a host sends.

#pragma once

#include <optional>
#include <string>

#include "main/dialogs/desk.h"
#include "main/hostapi/host_session.h"
#include "main/runtime/runtime.h"

namespace qv {

class CommandProcessor {
 public:
  CommandProcessor(Desk& desk, OpenTables& tables, HostSession& session, Runtime& runtime)
      : desk_(desk), tables_(tables), session_(session), runtime_(runtime) {}

  // Answers the bytes of the reply, where the message gets one. A command that waits serves further
  // messages meanwhile; one that would be the fourth in progress is dropped.
  std::optional<std::string> ReceiveMessage(const std::string& Orig, const std::string& Msg);

 private:
  Desk& desk_;
  OpenTables& tables_;
  HostSession& session_;
  Runtime& runtime_;
  int nesting_ = 0;
};

}  // namespace qv
