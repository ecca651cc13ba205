// The built program with this process as its host, which talks to it through libVNTRAPI.so.
//
// Messages are written with "|" for the delimiter and "~" for the quote character.

#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/hostapi/qvhost.h"
#include "platform/tasks/dde.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {

// "|~8~|value": a command with its items, to follow an operation or another command.
std::string Do(QvCommand command, const std::vector<std::string>& items = {});
std::string Select(const std::string& table, const std::string& field);

class HostedProgram : public testing::Test, public LibraryFixture {
 public:
  // Is given the arguments of an event, and answers it.
  using Handler = std::function<uint32_t(const std::vector<std::string>& arguments)>;

  HostedProgram();

  // Starts the program on the fixture's library, registers, and answers APP_START.
  void Start(const std::string& command_text = "[RUNWINDOW]");
  // The reply; empty when there is none.
  std::string Send(const std::string& message);
  std::string SendBytes(const std::string& bytes);
  // Serves events until one of that word has come since the start. The program cannot end while it
  // waits for the answer to another event, as it does during its start-up.
  void AwaitEvent(const std::string& word);
  // Returns at TRANSFEREND, when the records and the log are written.
  void RunSetup(const std::string& name = "COPY");
  Finished End();
  // Serves events until the program has gone.
  Finished AwaitExit();
  void LeaveWithoutAWord();
  // Ends the program at once, as a crash would, even in the middle of an event.
  void Kill();
  // A conversation with the program's DDE source, as another program on the desktop has it.
  DdeClient Dde() const;

  std::string Query(const std::string& sql) const;
  std::string Log() const { return installation.home.Read("QV.LOG"); }

  // COPY appends the four records of one table of data.mdb to another.
  SetupBuilder setup{library, "COPY"};
  TableRow people;
  TableRow copies;

  Installation installation;
  std::map<std::string, Handler> on;
  std::vector<std::string> events;  // as they arrived

 private:
  uint32_t Receive(std::string message);
  void Transmit(const std::string& bytes, uint32_t flags);
  void ServeUntil(const std::function<bool()>& done);
  bool HasSeen(const std::string& word) const;

  uint32_t instance_ = 0;
  uint32_t socket_ = 0;
  std::string reply_;
  std::optional<Child> program_;
};

}  // namespace qv::test
