/*
 * Tests single instances and DDE conversations between real processes, each test in a runtime
 * directory of its own. A forked child plays the other program, while the parent polls its
 * object's descriptor and dispatches, as an owner's loop would.
 */
#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/tasks/dde.h"
#include "platform/tasks/single_instance.h"
#include "tests/support/command.h"
#include "tests/support/forked.h"
#include "tests/support/private_runtime.h"

namespace qv {
namespace {

using test::Forked;
using test::PrivateRuntime;
using testing::ElementsAre;

// The long default only keeps a broken test from hanging; 0 asks about this very moment.
bool IsReadable(int descriptor, int milliseconds = 60000) {
  pollfd request = {.fd = descriptor, .events = POLLIN};
  return poll(&request, 1, milliseconds) == 1;
}

template <class Call>
std::optional<DdeFailure> FailureOf(const Call& call) {
  try {
    call();
    return std::nullopt;
  } catch (const DdeError& error) {
    return error.failure();
  }
}

TEST(SingleInstance, ALaterCopyCallsTheFirstToTheFront) {
  const PrivateRuntime runtime;
  SingleInstance first("QUORVL");
  int activations = 0;
  first.on_activate = [&] { ++activations; };
  EXPECT_FALSE(first.another_is_running());
  EXPECT_FALSE(IsReadable(first.descriptor(), 0));

  Forked later([] {
    const SingleInstance second("QUORVL");
    EXPECT_TRUE(second.another_is_running());
    second.ActivateFirst();
  });
  EXPECT_EQ(later.Wait(), 0);
  // The child has ended by now, so its message must outlive its sender.
  ASSERT_TRUE(IsReadable(first.descriptor()));
  first.Dispatch();
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(IsReadable(first.descriptor(), 0));
  // A second object in the same process is refused too, as the lock belongs to the open file and
  // not to the process.
  EXPECT_TRUE(SingleInstance("QUORVL").another_is_running());

  const PrivateRuntime elsewhere;
  EXPECT_FALSE(SingleInstance("QUORVL").another_is_running());
}

TEST(SingleInstance, AKilledCopyDoesNotCount) {
  const PrivateRuntime runtime;
  Forked first([] {
    const SingleInstance copy("QUORVL");
    pause();
  });
  // Without this wait the child might be killed before it has claimed the name, and the test would
  // prove nothing.
  ASSERT_TRUE(test::Eventually([] {
    return Conversation::CanConnect(TaskDirectory(), {SharedName::Kind::kTask, "QUORVL"});
  }));
  first.Kill();
  EXPECT_FALSE(SingleInstance("QUORVL").another_is_running());
}

TEST(Dde, ServesItemsAndCommandsOfItsTopicOnly) {
  const PrivateRuntime runtime;
  // Deeper than the address of a Unix socket can say.
  const std::string deep = runtime.path() + "/" + std::string(120, 'd');
  // 120 characters exceed the 108 bytes of sun_path, so AddressOf must go through /proc/self/fd.
  std::filesystem::create_directory(deep);
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);

  std::vector<std::string> commands;
  std::unique_ptr<DdeServer> server;
  const DdeSource source = {
      .service = "QUORVL",
      .topic = "RUNTIME",
      .on_request = [](const std::string& item) -> std::optional<std::string> {
        return item == "known" ? std::optional("value") : std::nullopt;
      },
      .on_execute =
          [&](const std::string& command) {
            commands.push_back(command);
            // "wait" dispatches from inside a command. The peer sends "end" only once
            // Execute("wait") has returned, so that call must be answered while this loop still
            // runs. "end" then destroys the server beneath both loops, which stop on the null
            // pointer.
            while (command == "wait" && server && IsReadable(server->descriptor())) {
              server->Dispatch();
            }
            if (command == "end") server.reset();
          }};
  server = std::make_unique<DdeServer>(source);
  // The service is taken while the first server lives.
  EXPECT_THROW(DdeServer{source}, Error);

  Forked peer([] {
    // Lower case must reach the same service and topic.
    const DdeClient client("quorvl", "runtime");
    EXPECT_EQ(client.Request("known"), "value");
    EXPECT_EQ(FailureOf([&] { client.Request("other"); }), DdeFailure::kNotProcessed);
    EXPECT_EQ(FailureOf([] { DdeClient("QUORVL", "SYSTEM").Execute("end"); }),
              DdeFailure::kNotProcessed);
    EXPECT_EQ(FailureOf([] { DdeClient("OTHER", "RUNTIME").Execute("end"); }),
              DdeFailure::kNoConversation);
    client.Execute("wait");
    client.Execute("end");
  });
  while (server && IsReadable(server->descriptor())) server->Dispatch();
  EXPECT_EQ(peer.Wait(), 0);
  // The "end" sent to the topic SYSTEM must not appear here; had it run, it would have destroyed
  // the server early.
  EXPECT_THAT(commands, ElementsAre("wait", "end"));
}

TEST(Dde, AClientGivesUpOnAServerThatDoesNotDispatch) {
  const PrivateRuntime runtime;
  // Nothing dispatches this server, so both calls below run out their 10 ms, and the failure tells
  // which kind of call it was.
  const DdeServer server({.service = "S", .topic = "T"});
  const DdeClient client("S", "T", std::chrono::milliseconds(10));
  EXPECT_EQ(FailureOf([&] { client.Request("item"); }), DdeFailure::kDataTimeout);
  EXPECT_EQ(FailureOf([&] { client.Execute("command"); }), DdeFailure::kExecuteTimeout);
}

}  // namespace
}  // namespace qv
