#include <signal.h>
#include <sys/utsname.h>

#include <chrono>
#include <filesystem>

#include "platform/tasks/descriptor.h"
#include "tests/support/command.h"
#include "transport/tests/endpoint.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

using Daemon = TransportTest;
using Bridge = TransportTest;
using testing::ElementsAre;
using testing::EndsWith;

std::string PythonHost() { return SourceDir() / "transport/tests/programs/ctypes_host.py"; }

// A system directory that holds only these, for the host to load the library from.
std::string Install(const TempDir& folder, const std::vector<std::string>& files) {
  for (const std::string& file : files) fs::copy_file(BinDir() / file, folder / file);
  return folder / "libVNTRAPI.so";
}

std::string OnThisNode(const std::string& socket) {
  utsname system;
  uname(&system);
  const std::string host = system.nodename;
  return R"(\\)" + host.substr(0, std::min<size_t>(14, host.find('.'))) + "\\" + socket;
}

TEST_F(Daemon, RunsOnceFromTheFirstInstanceToTheLast) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(runtime_.DaemonIsRunning());
    Child first({{TestBinDir() / "echo_host"}});
    ASSERT_TRUE(runtime_.AwaitSocket("echo_host"));
    EXPECT_TRUE(runtime_.DaemonIsRunning());
    EXPECT_EQ(test::Run({{BinDir() / "VNTRDAEM"}}).status, 0);

    const auto last = Server("last");
    first.Signal(SIGKILL);
    first.Wait();
    EXPECT_TRUE(runtime_.DaemonIsRunning());
    last->Kill();
    runtime_.EndNetInstance();
    ASSERT_TRUE(Eventually([&] { return !runtime_.DaemonIsRunning(); }));
  }
}

TEST_F(Daemon, WaitsForTheOtherUsersOfTheLibraryOnlySoLong) {
  const auto last = Server("last");
  EXPECT_EQ(API(VNTRDISPATCH)(0), -1);  // this process has the library loaded, and no instance
  last->Kill();
  const Moment closed = TaskClock::now();
  ASSERT_TRUE(Eventually([&] { return !runtime_.DaemonIsRunning(); }));
  EXPECT_GT(TaskClock::now() - closed, std::chrono::seconds(5));
}

TEST_F(Daemon, HoldsNoStreamOfItsStarter) {
  // The starter closes its own end, and waits for the reader of the pipe to see the end of it.
  constexpr char kScript[] = R"(
import ctypes, os, sys
reader, writer = os.pipe()
os.set_inheritable(writer, True)
for stream in 1, 2: os.dup2(writer, stream)
code = ctypes.CDLL(sys.argv[1]).KXNETINITIALIZE(ctypes.byref(ctypes.c_uint32()))
for stream in 1, 2, writer: os.close(stream)
os._exit(code != 0 or os.read(reader, 1) != b""))";
  EXPECT_EQ(test::Run(InPython({"-c", kScript, BinDir() / "libVNTRAPI.so"})).status, 0);
}

TEST_F(Daemon, WithoutItThereIsNoInstance) {
  const TempDir system;
  EXPECT_EQ(OutputOf(InPython({PythonHost(), Install(system, {"libVNTRAPI.so"})})),
            "initialize 20545 False\n");
}

TEST_F(Daemon, EndsAtOnceWithoutTheLibrary) {
  const TempDir system;
  Install(system, {"VNTRDAEM"});
  EXPECT_EQ(test::Run({{system / "VNTRDAEM"}}).status, 0);
}

TEST_F(Bridge, KnowsThisMachineAndNoOther) {
  // The header has no room for all of this name behind a node, and its front is another socket's.
  const std::string long_name(40, 's');
  const auto server = Server(long_name);
  Endpoint decoy(long_name.substr(OnThisNode("").size()));
  Endpoint me("me");
  EXPECT_FALSE(runtime_.BridgeIsRunning());

  EXPECT_EQ(me.Send(OnThisNode(long_name), "12345"), 5);
  EXPECT_TRUE(me.answered);
  EXPECT_EQ(me.Send(OnThisNode("me"), "back"), 0);
  EXPECT_EQ(me.Send(OnThisNode("nobody"), "x"), 20505);
  EXPECT_FALSE(me.answered);
  EXPECT_EQ(me.Send(R"(\\no:such:node\me)", "x"), 20524);
  EXPECT_FALSE(me.answered);
  EXPECT_EQ(me.Send(R"(\\*x\me)", "x"), 20524);

  KXNETMSG broadcast = {R"(\\*\me)", SEND_START_PROGRAM, 100, -1, 0, 3, "all"};
  EXPECT_EQ(API(KXNETSEND)(me.instance, me.handle, &broadcast), 0);
  EXPECT_EQ(uint32_t{broadcast.flags}, MSG_BROADCAST | SEND_ASYNC);
  me.Await(2);
  EXPECT_THAT(me.received, ElementsAre("me:back", "me:all"));
  EXPECT_TRUE(runtime_.BridgeIsRunning());
}

TEST_F(Bridge, OneThatIsMissingOrEndsWithoutAWordFailsTheSend) {
  const TempDir system;
  const std::string library = Install(system, {"libVNTRAPI.so", "VNTRDAEM"});
  const auto send = [&] { return OutputOf(InPython({PythonHost(), library, "x", R"(\\*\a)"})); };
  EXPECT_THAT(send(), EndsWith("reply 20530\n"));

  fs::permissions(system.Write("VNTRNB", "#!/bin/sh\necho \"$@\" >\"$0.arguments\"\n"),
                  fs::perms::owner_all);
  EXPECT_THAT(send(), EndsWith("reply 20530\n"));
  EXPECT_THAT(system.Read("VNTRNB.arguments"), testing::MatchesRegex("MtiTask=[0-9]+\n"));
}

}  // namespace
}  // namespace qv::test
