// The events of HostLink: their words, their arguments and what the host's answers mean.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "main/hostapi/host_link.h"
#include "main/hostapi/protocol.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"
#include "transport/vntrapi.h"

namespace qv {

// What it means when the host is still busy with another event.
enum class Busy { kIsRefusal, kIsNoRefusal };

// The constants below may leave out the last members: without `during` the current event keeps its
// name, and without `busy` a busy host counts as a refusal.
struct HostEvent {
  std::string_view word;
  std::string_view during;  // gCurrentEvent while it is sent; empty to leave it as it is
  Busy busy = Busy::kIsRefusal;
};

// The host's RetCode, or the number of the transport's failure. A host may answer any number, one
// of the transport's codes among them, so only the send can tell which it is.
class HostLink::Reply {
 public:
  enum class From { kHost, kFailedSend };

  // Number 0 and delivered, which is agreement. Send answers this without a host and for an
  // excused busy host too, so callers that only ask agreed() need no case of their own for these.
  Reply() = default;
  // The number is kept for a failed send as well, because EventEndProgram has to tell
  // KXERR_PENDING from the other failures.
  Reply(const Error& error, From from)
      : number_(error.number()), text_(error.what()), undelivered_(from == From::kFailedSend) {}

  int number() const { return number_; }
  const std::string& text() const { return text_; }
  // False for a nonzero answer of the host and for a failed send alike. Callers that must tell the
  // two apart ask undelivered() too.
  bool agreed() const { return number_ == 0; }
  // The host has gone, hangs, or was busy: it never gave this answer.
  bool undelivered() const { return undelivered_; }

 private:
  int number_ = 0;
  std::string text_;
  bool undelivered_ = false;
};

namespace {

constexpr HostEvent kAppStart{"APP_START", kDuringAppStart, Busy::kIsNoRefusal};
constexpr HostEvent kAppEnd{"APP_END", "ENDPROGRAM"};
constexpr HostEvent kAppError{"APP_ERROR"};
constexpr HostEvent kFormLoad{"FORMLOAD", "FORMLOAD", Busy::kIsNoRefusal};

// A busy host does not stop a setup from being made, opened or saved, or its name from being
// displayed. Activating and closing one need a real answer.
constexpr HostEvent kNewSetup{"NEWTRANSFERSETUP", "EventNewTransferSetup", Busy::kIsNoRefusal};
constexpr HostEvent kOpenSetup{"OPENTRANSFERSETUP", "EventOpenTransferSetup", Busy::kIsNoRefusal};
constexpr HostEvent kActivateSetup{"ACTIVATETRANSFERSETUP", "EventActivateTransferSetup"};
constexpr HostEvent kSaveSetup{"SAVETRANSFERSETUP", "EventSaveTransferSetup", Busy::kIsNoRefusal};
constexpr HostEvent kCloseSetup{"CLOSETRANSFERSETUP", "EventCloseTransferSetup"};
constexpr HostEvent kDisplaySetupName{"DISPLAYSETUPNAME", "EVENTDISPLAYSETUPNAME",
                                      Busy::kIsNoRefusal};
constexpr HostEvent kDisplayDictTable{"DISPLAYDICTTABLE", kDuringDictTable};
constexpr HostEvent kDisplayExtFunction{"DISPLAYEXTFUNCTION", "DisplayExtFunction"};
constexpr HostEvent kValidateExtFunction{"VALIDATEEXTFUNCTION"};
constexpr HostEvent kBrowseTable{"BrowseTable", kDuringBrowseTable};

constexpr HostEvent kTransferStart{"TRANSFERSTART", kDuringTransferStart};
constexpr HostEvent kTransferInit{"TRANSFERINIT", kDuringTransferInit};
constexpr HostEvent kTransferRow{"TRANSFERROW", kDuringTransferRow};
constexpr HostEvent kEvaluateFunction{"EVALUATEFUNCTION"};
constexpr HostEvent kInvalidData{"INVALIDDATA"};
constexpr HostEvent kDataRequest{"TRANSFERDATAREQUEST", "TransferDataRequest"};
constexpr HostEvent kTransferEnd{"TRANSFEREND", "TRANSFEREND"};

constexpr int kReplySeconds = 20;
constexpr int kEndProgramTimeout = 10000;

// Copies the command line character by character, but puts three stars for what stands between
// "PW(" and the next ")". "A PW(xyz) B" becomes "A PW(***) B": the ")" is left in the rest and
// copied on the next round. Without a ")" the whole rest is dropped, so "PW(xyz" becomes "PW(***".
// The letters PW are found in any case and keep theirs.
std::string WithoutPassword(std::string_view command_line) {
  std::string masked;
  for (std::string_view rest = command_line; !rest.empty();) {
    if (StartsWithNoCase(rest, "PW(")) {
      masked.append(rest.substr(0, 3)).append("***");
      rest.remove_prefix(std::min(rest.find(')'), rest.size()));
    } else {
      masked += rest.front();
      rest.remove_prefix(1);
    }
  }
  return masked;
}

}  // namespace

// Sends an event and waits for the host's verdict. A send that returns normally is agreement; a
// refusal by the host arrives as an Error, just as a failure of the transport does, and the
// handler below sorts them. Without a host nothing is sent and the reply agrees.
HostLink::Reply HostLink::Send(const HostEvent& event, std::initializer_list<Value> arguments) {
  if (!HasHost()) return {};
  const std::string message = OutgoingMessage(desk_.settings, event.word, arguments).Bytes();
  if (message.size() > KXNET_MAX_LENGTH) {
    const Error too_long(KXERR_BAD_LENGTH,
                         fmt::format("The {} event has {} bytes, but a message holds at most {}.",
                                     event.word, message.size(), int{KXNET_MAX_LENGTH}));
    // An error too long to tell the host of is shown to the user anyway.
    if (event.word != kAppError.word) desk_.services.ReportError("Socket1", too_long);
    return Reply(too_long, Reply::From::kFailedSend);
  }

  // The name is copied when `during` is made, so an event without a name of its own keeps the one
  // that is current now. The guard lives until the function returns, and commands that the host
  // sends meanwhile find the event under that name.
  const std::string& current = desk_.services.run.gCurrentEvent;
  const auto during =
      desk_.services.DuringHostEvent(event.during.empty() ? current : std::string(event.during));
  try {
    Socket1->Send(session_.gApiHost, message);
    // `lost` tells of the latest send only: a delivered event clears it, and a failed one that is
    // not excused sets it below.
    session_.lost.clear();
    return {};
  } catch (const Error& error) {
    // After the send, the control's Flags say whether the number is the host's. A send that was
    // ended because the sockets are closing left nothing to ask.
    const bool answered = error.number() != KXERR_TERMINATED && Socket1 &&
                          (Socket1->GetNumber("Flags") & MSG_ANSWERED);
    if (answered) return Reply(error, Reply::From::kHost);
    // For example, KXERR_PENDING on FORMLOAD becomes an agreeing reply and leaves `lost` alone,
    // while the same number on TRANSFERROW becomes a failed send.
    const bool excused = event.busy == Busy::kIsNoRefusal && error.number() == KXERR_PENDING;
    if (!excused) session_.lost = error.what();
    return excused ? Reply() : Reply(error, Reply::From::kFailedSend);
  }
}

// For the events whose arguments are id, transfer type and name, in this order. The transfer
// events put the name before the id and build their own lists.
HostLink::Reply HostLink::SendAbout(const HostEvent& event, const SetupIdentity& setup) {
  return Send(event, {setup.id, setup.transfer_type, setup.name});
}

bool HostLink::EventApp_start() {
  // The wait comes before the HasHost test, so that a host which registers during it still gets
  // APP_START.
  if (desk_.settings.HasKeyword("API[ON]")) AwaitRegistration();
  if (!HasHost()) return true;
  Socket1->Set("Timeout", desk_.settings.gApiTimeout);
  return Send(kAppStart, {WithoutPassword(desk_.settings.gCommandLine)}).agreed();
}

// True lets the program end. Agreement does, and so does a failed send, except KXERR_PENDING: a
// host that is busy still counts as alive and keeps the program open, as does any nonzero answer
// of its own.
bool HostLink::EventEndProgram() {
  if (!HasHost()) return true;
  Socket1->Set("Timeout", kEndProgramTimeout);
  const Reply reply = Send(kAppEnd, {});
  // A host that has gone, or hangs, cannot keep the program alive.
  return reply.agreed() || (reply.undelivered() && reply.number() != KXERR_PENDING);
}

HostErrorAnswer HostLink::EventErrortrap(std::string_view label, int number, std::string_view text,
                                         int stage) {
  // A host may answer any number, so the range is checked before the cast. What lies below 0 or
  // above kRetry becomes kNone.
  const int answer = Send(kAppError, {label, text, number, stage}).number();
  const bool known = answer >= 0 && answer <= static_cast<int>(HostErrorAnswer::kRetry);
  return known ? static_cast<HostErrorAnswer>(answer) : HostErrorAnswer::kNone;
}

bool HostLink::EventFormLoad(ui::Form& form) {
  if (!HasHost()) return true;
  // Both are set before the send, because the host may send commands about this window while
  // FORMLOAD is still waiting for its answer.
  session_.current_window = &form;
  session_.EventReply.clear();
  return Send(kFormLoad, {form.caption()}).agreed();
}

bool HostLink::EventNewTransferSetup(const SetupIdentity& setup, const NewSetupTable& source,
                                     const NewSetupTable& destination) {
  return Send(kNewSetup, {setup.id, setup.transfer_type, source.database, source.table,
                          Upper(source.file_type), destination.database, destination.table,
                          Upper(destination.file_type)})
      .agreed();
}

bool HostLink::EventOpenTransferSetup(const SetupIdentity& setup) {
  return SendAbout(kOpenSetup, setup).agreed();
}

bool HostLink::EventActivateTransferSetup(const SetupIdentity& setup) {
  return SendAbout(kActivateSetup, setup).agreed();
}

bool HostLink::EventSaveTransferSetup(const SetupIdentity& setup) {
  return SendAbout(kSaveSetup, setup).agreed();
}

bool HostLink::EventCloseTransferSetup(const SetupIdentity& setup) {
  return SendAbout(kCloseSetup, setup).agreed();
}

bool HostLink::EventDisplaySetupName(SetupList list, const SetupIdentity& setup) {
  const char* where = list == SetupList::kOpenForm ? "OPENFORM" : "RUNFORM";
  return Send(kDisplaySetupName, {where, setup.name, setup.id}).agreed();
}

// Lets the host replace the four texts and the number that are about to be displayed. Its answer
// is not the return of the send but a message that fills EventReply, during the send or up to
// kReplySeconds after it. Where none comes, the display stays as it was.
bool HostLink::EventDisplayDictTable(DictTableDisplay& display) {
  if (!HasHost()) return true;
  // These are references into `display`, so the assignments below change what the caller holds.
  auto& [texts, number] = display;
  // Emptied before the send, so that a text found there afterwards belongs to this event and not
  // to an earlier one.
  session_.EventReply.clear();
  const Reply reply = Send(kDisplayDictTable, {texts[0], texts[1], texts[2], texts[3], number});
  if (reply.undelivered() || desk_.settings.gVbxTest) return reply.agreed();

  // The answer may also come after the handler has returned; a refusal needs none.
  const auto during = desk_.services.DuringHostEvent(std::string(kDuringDictTable));
  // After a refusal the wait is 0 seconds, since no later answer is expected. The result stays the
  // host's agreement, whether or not an answer came.
  if (Await(reply.agreed() ? kReplySeconds : 0, [this] { return !session_.EventReply.empty(); })) {
    IncomingMessage answer(desk_.settings, session_.EventReply);
    for (std::string& text : texts) text = answer.NextText();
    number = answer.NextNumber();
  }
  return reply.agreed();
}

bool HostLink::EventDisplayExtFunction(std::string_view setup_id, std::string_view function,
                                       std::string_view expression, std::string_view aliases) {
  return Send(kDisplayExtFunction, {setup_id, function, expression, aliases}).agreed();
}

// Here 0 is not agreement, as it is for the other events: 1 refuses the function, 2 accepts it,
// and any other number, 0 among them, means that the host gave no verdict.
FunctionVerdict HostLink::EventValidateExtFunction(std::string_view function) {
  if (!HasHost()) return FunctionVerdict::kNoHost;
  const int answer = Send(kValidateExtFunction, {function}).number();
  if (answer == 1) return FunctionVerdict::kRefused;
  return answer == 2 ? FunctionVerdict::kAccepted : FunctionVerdict::kNoAnswer;
}

bool HostLink::EventBrowseTable(std::string_view setup_id, std::string_view table_alias,
                                bool dictionary, std::string& rights) {
  // The reply starts out as the present rights, so a host that sets nothing leaves them as they
  // are. Rights of "AD" go out as true, false, true. What stands in the reply after the send is
  // taken over even when the host refuses.
  session_.EventReply = rights;
  const Reply reply = Send(kBrowseTable, {setup_id, table_alias, dictionary, Contains(rights, "A"),
                                          Contains(rights, "E"), Contains(rights, "D")});
  rights = session_.EventReply;
  return reply.agreed();
}

bool HostLink::EventTransferStart(const TransferIdentity& transfer) {
  if (!HasHost()) return true;
  const auto& [setup, sources, destinations] = transfer;
  // When the host refuses the end of the program, EventEndProgram leaves its timeout of 10000 on
  // the control. The configured one is put back here, before the run's events.
  Socket1->Set("Timeout", desk_.settings.gApiTimeout);
  return Send(kTransferStart, {setup.name, setup.id, sources, destinations, setup.transfer_type,
                               desk_.services.run.gRecordCount})
      .agreed();
}

bool HostLink::EventTransferInit(const TransferIdentity& transfer) {
  const auto& [setup, sources, destinations] = transfer;
  const Reply reply =
      Send(kTransferInit, {setup.name, setup.id, sources, destinations, setup.transfer_type});
  // The text is the host's own, or that of the failed send. Without a host the reply agrees, so
  // nothing is asked.
  if (!reply.agreed()) desk_.user.Ask({.text = reply.text()});
  return reply.agreed();
}

RowAnswer HostLink::EventTransferRow() {
  if (!HasHost()) return RowAnswer::kGoOn;
  const RunStatus& run = desk_.services.run;
  const Reply reply = Send(kTransferRow, {run.gRecordNo, run.gRecordCount});
  // A failed send is tested before the number 2, because its number comes from the transport and
  // must not be read as the host's wish to skip the row. Any other answer, such as 0 or 7, goes
  // on.
  if (reply.number() == 1 || reply.undelivered()) return RowAnswer::kCancel;
  return reply.number() == 2 ? RowAnswer::kSkip : RowAnswer::kGoOn;
}

bool HostLink::EventEvalFunction(const FunctionCall& call, const Value& current) {
  // Tested here although Send does it too, so that nothing is logged about a value that no host is
  // going to get.
  if (!HasHost()) return true;
  LogWhatTheHostLoses(runtime_.run(), call.field_alias, current);
  return Send(kEvaluateFunction, {desk_.services.run.gRecordNo, call.name, call.arguments,
                                  call.table_alias, call.field_alias, current})
      .agreed();
}

int HostLink::EventInvalidData(const InvalidData& data, const Value& value) {
  if (!HasHost()) return 0;
  LogWhatTheHostLoses(runtime_.run(), data.field_alias, value);
  const Reply reply =
      Send(kInvalidData, {data.message, data.table_alias, data.field_alias, value,
                          static_cast<int>(data.type), desk_.services.run.gRecordNo});
  // A failed send becomes 1, so the caller does not take a number of the transport for an answer
  // of the host. Without a host the answer is 0.
  return reply.undelivered() ? 1 : reply.number();
}

// Asks the host for one record and waits until it has been supplied. gRecordCount serves as the
// signal: it is set to kAwaitingData, and whatever changes it, a command of the host or a refusal
// in CommandProcessor, ends the wait. The values themselves arrive through session_.data_request,
// into which SupplyValue writes.
bool HostLink::EventTransferDataRequest(const DataRequest& request) {
  // A request made while another is being answered is not sent, as the session has room for one
  // only. It gives true, as without a host.
  if (!HasHost() || session_.data_request != nullptr) return true;
  Services& services = desk_.services;
  const RunStatus& run = services.run;
  const Hourglass hourglass(desk_.user);
  // Points at the caller's request and lasts until this function returns, so the commands that
  // answer find it both during the send and during the wait.
  const ScopedValue answering(session_.data_request, &request);
  // Has to be read before the next step overwrites it. The host is sent this count, and it is put
  // back if no record comes.
  const int64_t count = run.gRecordCount;
  services.SetHostRecordCount(kAwaitingData);
  const auto ready = [&] { return run.gRecordCount != kAwaitingData; };

  // Forgets a refusal left by an earlier request, which would otherwise make this one fail.
  session_.refused_answer.reset();
  const Reply reply =
      Send(kDataRequest, {run.gDataRequestMode, request.table_alias, request.record, count});
  const bool supplied = reply.agreed() && Await(kReplySeconds, ready);
  // The former count returns after a time-out or a refusal by the host, where kAwaitingData still
  // stands, and after a refused answer, where CommandProcessor has put 0.
  if (!ready() || session_.refused_answer) services.SetHostRecordCount(count);
  if (session_.refused_answer) {
    desk_.user.ShowMessage(fmt::format("The host's answer to the request for record {} of {} was "
                                       "refused: {}",
                                       request.record, request.table_alias,
                                       *std::exchange(session_.refused_answer, std::nullopt)),
                           Icon::kExclamation, "Error");
    return false;
  }
  // Only a host that agreed and then supplied nothing has timed out. One that refused at once
  // gives false without this message.
  if (reply.agreed() && !supplied) {
    desk_.user.ShowMessage("Time-out waiting for requested data!", Icon::kExclamation, "VBX Error");
  }
  return supplied;
}

bool HostLink::EventTransferEnd(const SetupIdentity& setup, bool cancelled, int64_t records) {
  // The last argument is true when the run is not hidden.
  return Send(kTransferEnd,
              {setup.name, setup.id, setup.transfer_type, cancelled ? "CANCELLED" : "SUCCESSFUL",
               records, !desk_.settings.gAppSettings.RunHide})
      .agreed();
}

}  // namespace qv
