// Nothing that a host sends, at any moment, brings the program down.

#include <random>

#include "platform/system/guards.h"
#include "platform/system/text.h"
#include "tests/host/hosted_program.h"
#include "tests/support/damage.h"

namespace qv::test {
namespace {

class HostileHost : public HostedProgram {
 protected:
  template <class T>
  T OneOf(const std::vector<T>& choices) {
    return choices[random_() % choices.size()];
  }

  // Mostly well formed, so that the commands are reached. None ends the program or starts a run.
  std::string RandomMessage() {
    std::string message = OneOf<std::string>({"S", "R", "A", "S", "R", "", "x"});
    if (random_() % 4 != 0)
      message += Do(QV_TABLEALIAS, {OneOf<std::string>({"people", "copies"})});
    if (random_() % 2 != 0) message += Do(QV_SETFIELDNUM, {std::to_string(random_() % 4)});
    for (int commands = random_() % 4; commands >= 0; --commands) {
      const auto command = static_cast<QvCommand>(random_() % 60);
      if (command == QV_ENDPROGRAM || command == QV_RUN) continue;
      message += Do(command);
      if (random_() % 3 == 0) continue;
      message += "|" + OneOf<std::string>({"", "0", "-1", "2", "99999999999", "Name", "Note",
                                           "1e999", "'", std::string(3000, 'x')});
    }
    return message;
  }

  // An event may arrive during a send of our own, when no other can be made.
  uint32_t Pester() {
    if (sending_) return 0;
    const ScopedValue sending(sending_, true);
    for (int i = 0; i < 60; ++i) Send(RandomMessage());
    return 0;
  }

  std::mt19937 random_{1};
  bool sending_ = false;
};

TEST_F(HostileHost, SendsCommandsInAnyOrderDuringEveryEvent) {
  for (const char* word : {"TRANSFERINIT", "TRANSFERROW", "TRANSFEREND", "FORMLOAD"}) {
    on[word] = [&](auto&) { return Pester(); };
  }
  Start();
  for (int run = 0; run < 6; ++run) RunSetup();
  on["TRANSFERSTART"] = [&](auto&) { return Pester(); };
  RunSetup();
  Pester();
  const Finished finished = End();
  EXPECT_EQ(finished.status, 0) << Right(finished.err, 3000);
}

TEST_F(HostileHost, SendsEmptyHugeAndDamagedMessages) {
  Start();
  for (const std::string& bytes : {std::string(1, '\0'), std::string(64000, '\xCE'),
                                   std::string(64000, 'R'), "R\xCE" + std::string(63998, '\xFF')}) {
    SendBytes(bytes);
  }
  for (unsigned seed = 0; seed < 300; ++seed) {
    SendBytes(
        Damaged("R\xCE\xA4"
                "5\xA4\xCEpeople\xCE\xA4"
                "26\xA4\xCEtext\xCE"
                "35",
                seed));
  }
  EXPECT_EQ(Send("R"), "RESULTS|");
  EXPECT_EQ(End().status, 0);
}

}  // namespace
}  // namespace qv::test
