/*
 * Decodes one message from the host, reads its operation word, then looks up each command code
 * that follows and carries it out. The commands share one Request, which holds the message still
 * to be read, the current selection and the results. A read that runs to its end is answered with
 * a RESULTS message, and a CommandRefusal with an APIERR message. Other messages get no reply.
 */
#include "main/hostapi/command_processor.h"

#include <fmt/format.h>

#include "main/hostapi/protocol.h"
#include "main/hostapi/request.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

constexpr int kDeepestNesting = 3;

const HostCommand& FindCommand(const Settings& settings, const std::string& code) {
  for (const auto commands : {FieldCommands(), TableCommands(), ProgramCommands()}) {
    for (const HostCommand& command : commands) {
      if (code == Upper(Quoted(settings, std::to_string(command.code)))) return command;
    }
  }
  throw CommandRefusal{40060, fmt::format("Invalid COMMAND value '{}'.", code)};
}

// False when a failure was answered with Abort.
bool CarryOut(Request& request) {
  while (const auto code = request.message.NextItem()) {
    const HostCommand& command = FindCommand(request.desk.settings, Upper(*code));
    // Carrying out a command consumes its items. The copy puts them back at the start of the
    // attempt, so a body that is run again does not begin in the middle of them.
    const IncomingMessage at_its_items = request.message;
    const Outcome outcome = request.desk.services.Attempt("ReceiveMessage", [&] {
      request.message = at_its_items;
      command.carry_out(request);
    });
    if (outcome == Outcome::kAbandoned) return false;
  }
  return true;
}

std::string ResultsReply(const Request& request) {
  const Settings& settings = request.desk.settings;
  std::string reply =
      OutgoingMessage(settings, "RESULTS", {Join(request.results, settings.gApiDelimiter)}).Bytes();
  // This runs inside ReceiveMessage's try, so results that are too long are refused like a bad
  // command.
  Require(reply.size() <= KXNET_MAX_LENGTH, 40066, "The results do not fit into one message.");
  return reply;
}

}  // namespace

std::optional<std::string> CommandProcessor::ReceiveMessage(const std::string& Orig,
                                                            const std::string& Msg) {
  if (++nesting_ > kDeepestNesting) return std::nullopt;
  const ScopeExit finished([this] { nesting_ = 0; });

  const std::string text = IncomingMessage::Decode(Msg);
  Request request{.desk = desk_,
                  .session = session_,
                  .runtime = runtime_,
                  .sender = Orig,
                  .message = IncomingMessage(desk_.settings, text)};
  request.operation = Upper(Left(request.message.NextText(), 255));
  try {
    if (!CarryOut(request) || !request.IsRead()) return std::nullopt;
    return ResultsReply(request);
  } catch (const CommandRefusal& refusal) {
    // A refusal ends the wait for a record, which then has not been supplied.
    if (desk_.services.run.gRecordCount == kAwaitingData) {
      // Any count but kAwaitingData ends the wait in EventTransferDataRequest, which then shows
      // the text kept here and puts the former count back.
      desk_.services.SetHostRecordCount(0);
      session_.refused_answer = refusal.text;
    }
    return OutgoingMessage(desk_.settings, "APIERR",
                           {request.operation, refusal.number, Left(refusal.text, 2000)})
        .Bytes();
  }
}

}  // namespace qv
