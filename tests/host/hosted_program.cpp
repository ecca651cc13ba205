/*
 * Plays the host's side of the conversation from inside the test process. Outgoing text goes from
 * Send through SendBytes to Transmit. What comes in reaches Receive through the window procedure;
 * Receive keeps a reply in reply_, or records an event and runs its handler from on. The waiting
 * methods rest on ServeUntil, which dispatches until a condition holds. Start must come before
 * them, since program_ is empty until then.
 */
#include "tests/host/hosted_program.h"

#include <fmt/format.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#include "platform/system/text.h"
#include "transport/vntrapi.h"

namespace qv::test {
namespace {

std::string OnTheWire(const std::string& message) {
  return ReplaceAll(ReplaceAll(message, "|", "\xCE"), "~", "\xA4");
}

}  // namespace

// Items are joined as they are, so a "|" inside an item would divide it in two.
std::string Do(QvCommand command, const std::vector<std::string>& items) {
  std::string text = fmt::format("|~{}~", static_cast<int>(command));
  for (const std::string& item : items) text += "|" + item;
  return text;
}

std::string Select(const std::string& table, const std::string& field) {
  return Do(QV_TABLEALIAS, {table}) + Do(QV_SETFIELDALIAS, {field});
}

HostedProgram::HostedProgram() {
  // The lambda captures nothing, so the fixture comes in through self, which is the this given to
  // VNTRCREATEWINDOW.
  const auto procedure = [](void* self, uint32_t message, uintptr_t, void* parameter) -> uint32_t {
    if (message != WM_KXNET_REQUEST) return 0;
    const auto* request = static_cast<const KXNETREQUEST*>(parameter);
    // Built from pointer and length, so the data needs no terminating zero.
    return static_cast<HostedProgram*>(self)->Receive(
        {static_cast<const char*>(request->data), request->length});
  };
  EXPECT_EQ(KXNETINITIALIZE(&instance_), 0);
  EXPECT_EQ(KXNETOPENSOCKET(instance_, "host", VNTRCREATEWINDOW(procedure, this), &socket_), 0);
  on["APP_START"] = [this](auto&) {
    Send("S" + Do(QV_EVENTREPLY, {QV_MODULE_VERSION}));
    return 0;
  };

  services.engine.CreateDatabase(home / "data.mdb");
  Query(
      "create table people (Id integer, Name varchar(12));"
      "insert into people values (1, 'Ann'), (2, 'Bob'), (3, 'Cy'), (4, 'Dee');"
      "create table copies (Id integer, Name varchar(12), Note varchar(12))");
  people = setup.AddSource(DatabaseTable(home / "data.mdb", "people"),
                           {{"Id", db::FieldType::kLong, 4}, {"Name", db::FieldType::kText, 12}});
  copies = setup.AddDestination(DatabaseTable(home / "data.mdb", "copies"),
                                {{"Id", db::FieldType::kLong, 4},
                                 {"Name", db::FieldType::kText, 12},
                                 {"Note", db::FieldType::kText, 12}});
  // Note has no namesake in people, so linking by name finds no partner for it.
  setup.LinkSameNames(people, copies);
  setup.Relate(people, copies, "A");
}

void HostedProgram::Start(const std::string& command_text) {
  program_.emplace(installation.CommandFor(
      fmt::format("{} API[ON] [LIB({})]", command_text, library.gLibraryFile.text())));
  ASSERT_TRUE(installation.runtime.AwaitSocket(QV_SOCKET)) << program_->Err();
  // Cleared before registering: an APP_START left from an earlier Start would end the wait below
  // at once.
  events.clear();
  Send("S" + Do(QV_CONNECT));
  AwaitEvent("APP_START");
}

uint32_t HostedProgram::Receive(std::string message) {
  // Quote characters are dropped rather than turned back into "~", so handlers and tests compare
  // bare text.
  message = ReplaceAll(ReplaceAll(message, "\xCE", "|"), "\xA4", "");
  std::vector<std::string> arguments = Split(message, "|");
  const std::string word = arguments.front();
  arguments.erase(arguments.begin());
  // Replies stay out of events, so AwaitEvent cannot wait for one.
  if (word == "RESULTS" || word == "APIERR") {
    reply_ = message;
    return 0;
  }
  events.push_back(message);
  // Looked up first, because on[word] alone would insert an empty handler, and calling that
  // throws.
  return on.contains(word) ? on[word](arguments) : 0;
}

void HostedProgram::Transmit(const std::string& bytes, uint32_t flags) {
  KXNETMSG message{.destination = QV_SOCKET,
                   .flags = flags,
                   .priority = KXNET_MIN_PRIORITY,
                   .timeout = 60000,
                   .length = static_cast<uint32_t>(bytes.size()),
                   .data = bytes.data()};
  EXPECT_EQ(KXNETSEND(instance_, socket_, &message), 0) << bytes << program_->Err();
}

std::string HostedProgram::SendBytes(const std::string& bytes) {
  // Cleared before sending, because Receive fills it while the message is being sent; nothing here
  // dispatches afterwards.
  reply_.clear();
  if (!bytes.empty()) Transmit(bytes, 0);  // the transport carries no empty message
  return reply_;
}

std::string HostedProgram::Send(const std::string& message) {
  return SendBytes(OnTheWire(message));
}

void HostedProgram::AwaitEvent(const std::string& word) {
  ServeUntil([&] { return HasSeen(word); });
}

void HostedProgram::RunSetup(const std::string& name) {
  events.clear();
  Transmit(OnTheWire("S" + Do(QV_RUN, {name})), SEND_ASYNC);
  ServeUntil([&] { return HasSeen("TRANSFEREND"); });
}

Finished HostedProgram::End() {
  Transmit(OnTheWire("S" + Do(QV_ENDPROGRAM)), SEND_ASYNC);
  return AwaitExit();
}

Finished HostedProgram::AwaitExit() {
  // Wait alone would dispatch nothing, and the program may still need an answer to an event before
  // it can end.
  ServeUntil([&] { return !program_->IsRunning(); });
  return program_->Wait();
}

void HostedProgram::LeaveWithoutAWord() { KXNETCLOSESOCKET(instance_, socket_, 0); }

void HostedProgram::Kill() {
  program_->Signal(SIGKILL);
  program_->Wait();
}

// The runtime directory of the installation is this process's too.
DdeClient HostedProgram::Dde() const {
  return DdeClient("QUORVL", "RUNTIME", std::chrono::seconds(10));
}

void HostedProgram::ServeUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Also stops when the program has gone, so a return does not prove that done() holds. This lets
  // a handler call Kill during a wait.
  while (!done() && program_->IsRunning()) {
    // A timeout leaves only this function; the caller goes on.
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << program_->Err();
    VNTRDISPATCH(20);
  }
}

bool HostedProgram::HasSeen(const std::string& word) const {
  // Matches by prefix, since an event carries its arguments: "TRANSFEREND" finds
  // "TRANSFEREND|MOVE|...".
  return std::ranges::any_of(events,
                             [&](const std::string& event) { return event.starts_with(word); });
}

std::string HostedProgram::Query(const std::string& sql) const {
  return OutputOf({"sqlite3", home / "data.mdb", sql});
}

}  // namespace qv::test
