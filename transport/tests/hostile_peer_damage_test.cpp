/*
 * Sends broken frames, damaged packets, a flood of connections and another user's packet to a
 * receiving socket, and checks that it refuses or ignores them and goes on working. SoundFrame
 * builds one valid frame; the tests alter it and send it through a Conversation, or put the packet
 * that OnTheWire makes of it on a socket directly. Apart from the flood test, the receiver lives
 * in the test's own process, so nothing is handled until the test calls VNTRDISPATCH. A caller
 * must therefore connect, send and dispatch before it reads an answer.
 */
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/system/bytes.h"
#include "platform/tasks/conversation.h"
#include "platform/tasks/task_directory.h"
#include "tests/support/command.h"
#include "tests/support/damage.h"
#include "transport/tests/endpoint.h"

namespace qv::test {
namespace {

using HostilePeer = TransportTest;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr SharedName kVictim = {SharedName::Kind::kSocket, "victim"};
constexpr SharedName kEchoHost = {SharedName::Kind::kSocket, "echo_host"};

Conversation Call(SharedName callee = kVictim) {
  return Conversation::Connect(TaskDirectory(), callee);
}

// Spelt out by offset, so that the layout of the header is tested too.
std::string SoundFrame() {
  // The header takes 106 bytes and the data 4. The zeros also end both names: the sender has
  // offsets 6 to 46 and the destination 47 to 87, 40 characters and a terminator each.
  std::string frame(110, '\0');
  StoreLe<uint32_t>(frame, 0, 0xFFEEFFEE);
  StoreLe<uint16_t>(frame, 4, 0x0100);
  frame.replace(6, 4, "peer");
  frame.replace(47, 6, "victim");
  StoreLe<uint16_t>(frame, 92, 100);
  // This must equal the number of bytes from offset 106 on, here the 4 of "data".
  StoreLe<uint32_t>(frame, 102, 4);
  frame.replace(106, 4, "data");
  return frame;
}

// The bytes that a conversation puts on the wire for the frame.
std::string OnTheWire(const std::string& frame) {
  int ends[2];
  // SOCK_SEQPACKET keeps packets whole, so a single read returns exactly one. It stays queued
  // after the sending Conversation is gone.
  socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends);
  const Descriptor reader(ends[0]);
  Conversation(Descriptor(ends[1])).Send({.topic = "victim", .data = frame});
  std::string bytes(1000, '\0');
  bytes.resize(read(reader.get(), bytes.data(), bytes.size()));
  return bytes;
}

TEST_F(HostilePeer, AFrameThatIsNotSoundIsRefused) {
  Endpoint victim("victim");
  const auto answer_to = [](const std::string& frame) {
    Conversation call = Call();
    call.Send({.data = frame});
    // The receiver runs in this thread, so without this call Receive would wait for an answer that
    // nobody gives.
    API(VNTRDISPATCH)(0);
    return call.Receive().value().kind;
  };
  // As many bytes are replaced as are given, so the frame keeps its 110 bytes and has just the one
  // fault.
  const auto with = [](size_t offset, const std::string& bytes) {
    return SoundFrame().replace(offset, bytes.size(), bytes);
  };
  // The data is 4 + 63997 = 64001 bytes, one more than the largest message, and the length field
  // agrees, so that the size alone is at fault.
  std::string too_long = SoundFrame() + std::string(63997, 'x');
  StoreLe<uint32_t>(too_long, 102, 64001);

  // The 41 letters fill a name's field and leave no room for its terminator. A length of 3
  // disagrees with the 4 bytes that follow, and a cut at 108 leaves 2 of them. The zero is written
  // as {'\0'} because the literal "\0" would make an empty string and replace nothing.
  const std::pair<const char*, std::string> cases[] = {
      {"magic", with(0, "\xEF")},
      {"version", with(5, "\x02")},
      {"unterminated sender", with(6, std::string(41, 's'))},
      {"unterminated destination", with(47, std::string(41, 'd'))},
      {"short length", with(102, "\x03")},
      {"huge length", with(102, "\xFF\xFF\xFF\xFF")},
      {"no data", with(102, {'\0'}).substr(0, 106)},
      {"too long", too_long},
      {"cut in the data", SoundFrame().substr(0, 108)},
      {"cut in the header", SoundFrame().substr(0, 50)},
  };
  for (const auto& [fault, frame] : cases) {
    EXPECT_EQ(answer_to(frame), Packet::Kind::kRefuse) << fault;
  }
  EXPECT_EQ(answer_to(SoundFrame()), Packet::Kind::kAcknowledge);
  // A single entry shows that none of the refused frames reached the socket.
  EXPECT_THAT(victim.received, ElementsAre("peer:data"));
}

TEST_F(HostilePeer, DamagedPacketsLeaveTheReceiverWorking) {
  Endpoint victim("victim");
  const std::string sound = OnTheWire(SoundFrame());
  for (unsigned seed = 0; seed < 1000; ++seed) {
    const std::string bytes = seed == 0 ? sound + std::string(100000, 'x') : Damaged(sound, seed);
    // The connection lasts until the end of this statement, so each packet comes from a caller
    // that has already gone when it is handled. MSG_NOSIGNAL keeps a closed connection from ending
    // the test by SIGPIPE.
    send(Call().descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ASSERT_GE(API(VNTRDISPATCH)(0), 0);
  }
  // Damage may leave a frame valid, so whatever was delivered so far is not counted.
  victim.received.clear();
  EXPECT_EQ(victim.Send("victim", "alive"), 0);
  EXPECT_THAT(victim.received, ElementsAre("victim:alive"));
}

// The victim is a program of its own, so that the check that cannot work where descriptors have run
// out can be left out there alone (see unchecked_types.c).
TEST_F(HostilePeer, AFloodOfSilentCallersShutsNobodyOut) {
  const Command starved = Preloading({.arguments = {TestBinDir() / "echo_host"}},
                                     {TestBinDir() / "libunchecked_types.so"});
  // The 500 callers are more than the first limit allows and fit within the second. In both runs
  // the earliest caller is expected to have been dropped and a new one to be served.
  for (const rlim_t descriptors : {64, 1024}) {
    Child victim(starved);
    ASSERT_TRUE(runtime_.AwaitSocket("echo_host"));
    const rlimit limit = {descriptors, descriptors};
    // The limit is lowered from outside once the socket is open, so that the host's start does not
    // suffer from it.
    prlimit(victim.pid(), RLIMIT_NOFILE, &limit, nullptr);
    Endpoint me("me");
    std::vector<Conversation> flood;
    for (int i = 0; i < 500; ++i) flood.push_back(Call(kEchoHost));
    EXPECT_EQ(me.Send("echo_host", "x"), 1);
    // Whoever was dropped is told, and does not take its message for delivered.
    EXPECT_THROW(flood.front().Send({.data = SoundFrame()}), DdeError);
    EXPECT_EQ(me.Send("echo_host", "end"), 3);
    const Finished ended = victim.Wait();
    EXPECT_EQ(ended.status, 0) << ended.err;
  }
}

TEST_F(HostilePeer, AnotherUserIsNotHeard) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  Endpoint victim("victim");
  const TaskDirectory directory;
  const sockaddr_un address = directory.AddressOf(kVictim);

  // The directory is the first fence. The stranger is taken past it.
  Forked stranger([&] {
    const std::string bytes = OnTheWire(SoundFrame());
    // The real user stays root, which lets setfsuid restore root's access to files. The stranger
    // can then reach the socket's path while its effective user, which the kernel reports to the
    // other end, is 65534.
    ASSERT_EQ(seteuid(65534), 0);
    setfsuid(0);
    const Descriptor call(socket(AF_UNIX, SOCK_SEQPACKET, 0));
    ASSERT_EQ(connect(call.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_GT(send(call.get(), bytes.data(), bytes.size(), 0), 0);
    EXPECT_THROW(Conversation::Connect(directory, kVictim), DdeError);
  });
  EXPECT_EQ(stranger.Wait(), 0);
  // The stranger has ended, but its connection and packet still wait in the listening socket. This
  // call takes them up.
  API(VNTRDISPATCH)(0);
  EXPECT_THAT(victim.received, IsEmpty());
}

}  // namespace
}  // namespace qv::test
