/*
 * Sends messages within one process and between processes, and checks the result of each send and
 * what the receiver got. A plain send waits for the result of the receiver's handler, an
 * asynchronous one does not wait, and a queued one is answered before the receiver takes it with
 * KXNETRECEIVE. While a send waits, its own process goes on delivering messages, so handlers run
 * inside waits and may close sockets there. Peers are forked with their socket already open, and
 * some tests stop them with signals to fix the order of events.
 */
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/guards.h"
#include "tests/support/command.h"
#include "transport/tests/endpoint.h"

namespace qv::test {
namespace {

using Sending = TransportTest;
using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(Sending, ChecksTheBlockInOrder) {
  Endpoint me("me");
  const size_t page = getpagesize();
  // The second page is made inaccessible below, so memory + page - 1 is the last readable byte: a
  // length of 1 is accepted there, and a length of 2 runs into the forbidden page.
  char* const memory =
      static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  const ScopeExit unmap([&] { munmap(memory, 2 * page); });
  mprotect(memory + page, page, PROT_NONE);

  // The rows show the order of the checks, as most still contain a fault that a later check would
  // find. The fifth has a length of 0 and also the -2 that gives 20513 further down, yet its code
  // is 20514. A destination that starts with \\* has a lower limit of length, so 257 is too much
  // for it. The last row shows that SEND_ASYNC lets the -5 pass.
  struct {
    KXNETMSG block;
    uint32_t code;
  } cases[] = {
      {{nullptr}, 20536},
      {{"a b"}, 20537},
      {{"me", 0, 99}, 20512},
      {{"me", 0, 32768}, 20512},
      {{"me", 0, 100, -2, 0, 0}, 20514},
      {{"me", 0, 100, -2, 0, 64001}, 20514},
      {{R"(\\*x\me)", 0, 100, -2, 0, 257}, 20514},
      {{"me", 0, 100, -2, 0, 1, nullptr}, 20515},
      {{"me", 0, 100, -2, 0, 2, memory + page - 1}, 20515},
      {{"me", 0, 100, -2, 0, 1, memory}, 20513},
      {{R"(\\*\me)", 0, 100, -2, 0, 1, memory}, 20513},
      {{"nobody", 0, 100, -1, 0, 1, memory}, 20511},
      {{"me", SEND_ASYNC, 32767, -5, 0, 1, memory + page - 1}, 0},
  };
  int number = 0;
  for (auto& [block, code] : cases) {
    EXPECT_EQ(API(KXNETSEND)(me.instance, me.handle, &block), code) << "case " << number++;
  }
  // The block is valid here, so the wrong instance or handle is the only fault.
  KXNETMSG sound = {"me", 0, 100, -1, 0, 1, memory};
  EXPECT_EQ(API(KXNETSEND)(me.instance + 1, me.handle, &sound), 20503);
  EXPECT_EQ(API(KXNETSEND)(me.instance, me.handle + 1, &sound), 20505);
}

TEST_F(Sending, ACHostEchoesTheLargestMessageBeforeItsReply) {
  Child host({{TestBinDir() / "echo_host"}});
  ASSERT_TRUE(runtime_.AwaitSocket("echo_host"));
  Endpoint me("Me");
  std::string data(64000, '\0');
  // A period of 251 does not divide the usual power-of-two block sizes, so a lost or swapped block
  // would change the data.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  EXPECT_EQ(me.Send("ECHO_HOST", data), 64000);
  // There is no Await, because the echo was sent before the reply and so came in while the send
  // was waiting.
  EXPECT_THAT(me.received, ElementsAre("echo_host:" + data));

  EXPECT_EQ(me.Send("echo_host", "end"), 3);
  EXPECT_EQ(host.Wait().status, 0);
  // The host ended with its socket open, and the name went with the process.
  EXPECT_EQ(me.Send("echo_host", "x"), 20511);
}

TEST_F(Sending, APythonHostNeedsOnlyCtypes) {
  Child host({{TestBinDir() / "echo_host"}});
  ASSERT_TRUE(runtime_.AwaitSocket("echo_host"));
  // The reply is 5, the length of "hello", and the echo is printed ahead of it because it arrives
  // first.
  EXPECT_EQ(OutputOf(InPython({SourceDir() / "transport/tests/programs/ctypes_host.py",
                               BinDir() / "libVNTRAPI.so", "hello", "echo_host"})),
            "initialize 0 True\necho_host says hello\nreply 5\n");
}

TEST_F(Sending, TellsAReplyThatIsACodeFromAFailure) {
  const auto peer = Peer("peer", [](Endpoint& self) {
    // The text of each message is the number to reply with, so a row can make the peer answer with
    // a value that is also an error code.
    self.handler = [](const std::string& data) { return std::stoul(data); };
    while (true) API(VNTRDISPATCH)(-1);
  });
  Endpoint me("me");
  // The result alone cannot tell the peer's 20502 from a refusal with 20502; the flag can. Rows
  // that set MSG_ANSWERED and expect false check that a flag left over from an earlier send is
  // cleared.
  const struct {
    std::string destination;
    std::string reply;
    uint16_t mode;
    uint32_t flags;
    uint32_t result;
    bool answered;
  } cases[] = {
      {"peer", "0", MODE_DEFAULT, 0, 0, true},
      {"peer", "20502", MODE_DEFAULT, 0, 20502, true},
      {"peer", "20511", MODE_DEFAULT, MSG_ANSWERED, 20511, true},
      {"peer", "20502", MODE_CLIENT, MSG_ANSWERED, 20502, false},  // not accepted, never seen
      {"nobody", "0", MODE_DEFAULT, MSG_ANSWERED, 20511, false},
      {"peer", "7", MODE_DEFAULT, SEND_ASYNC | MSG_ANSWERED, 0, false},
  };
  for (const auto& [destination, reply, mode, flags, result, answered] : cases) {
    SCOPED_TRACE(destination + " " + reply + " in mode " + std::to_string(mode));
    me.SetMode(mode);
    EXPECT_EQ(me.Send(destination, reply, {flags}), result);
    EXPECT_EQ(me.answered, answered);
  }
}

TEST_F(Sending, StartsTheProgramOfTheSocketsName) {
  Endpoint me("me");
  EXPECT_EQ(me.Send("echo_host", "end", {SEND_START_PROGRAM}), 20002);
  // This program does start, but it ends without opening a socket, and that gives the same code as
  // a program that is not found.
  EXPECT_EQ(me.Send("true", "it ends without a socket", {SEND_START_PROGRAM}), 20002);
  Forked on_the_path([] {
    // The path is changed in a forked child, so the other tests keep theirs.
    setenv("PATH", TestBinDir().c_str(), 1);
    EXPECT_EQ(Endpoint("starter").Send("echo_host", "end", {SEND_START_PROGRAM}), 3);
  });
  EXPECT_EQ(on_the_path.Wait(), 0);
}

TEST_F(Sending, ModesDecideWhoIsHeard) {
  // The index is the receiver's mode, and the string has the digits of the sender modes it
  // accepts. For receiver 2 the string is "1": sender 1 is found and gets the reply 0, sender 2 is
  // not and gets 20502.
  const std::string accepted_senders[] = {"01", "0123", "1", ""};
  for (uint16_t receiver = 0; receiver < 4; ++receiver) {
    const auto peer = Peer("peer", [&](Endpoint& self) {
      // The mode is set before the peer first dispatches, so no message can be judged by the
      // default mode.
      self.SetMode(receiver);
      while (true) API(VNTRDISPATCH)(-1);
    });
    Endpoint me("me");
    for (uint16_t sender = 0; sender < 4; ++sender) {
      me.SetMode(sender);
      const bool accepted = accepted_senders[receiver].find('0' + sender) != std::string::npos;
      EXPECT_EQ(me.Send("peer", "x"), accepted ? 0 : 20502) << sender << " to " << receiver;
    }
  }
}

TEST_F(Sending, QueuedMessagesWaitAndLeaveByPriority) {
  Endpoint me("me");
  // The sends below still return 0, since a queued message is answered before this handler runs.
  me.handler = [](const std::string&) { return 7; };
  EXPECT_EQ(me.Send("me", "a", {SEND_QUEUED, 200}), 0);
  EXPECT_EQ(me.Send("me", "b", {SEND_QUEUED, 300}), 0);
  EXPECT_EQ(me.Send("me", "c", {SEND_QUEUED, 200}), 0);
  EXPECT_EQ(me.Send("me", "d", {SEND_QUEUED | SEND_ASYNC, 100}), 0);
  // Receive takes one message from the queue, and the handler runs at the next dispatch.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(me.Receive(), 0);
  EXPECT_EQ(me.Receive(), 20507);
  EXPECT_THAT(me.received, IsEmpty());
  EXPECT_EQ(API(VNTRDISPATCH)(0), 4);
  // Lower numbers go first, and equal ones in the order sent: d with 100, then a and c with 200,
  // then b with 300.
  EXPECT_THAT(me.received, ElementsAre("me:d", "me:a", "me:c", "me:b"));

  EXPECT_EQ(me.Send("me", "refused later", {SEND_QUEUED}), 0);
  me.SetMode(MODE_CLIENT);
  // The mode counts when the message is taken, not when it was sent. The refused message is gone
  // from the queue, as the next call finds it empty.
  EXPECT_EQ(me.Receive(), 20502);
  EXPECT_EQ(me.Receive(), 20507);
}

TEST_F(Sending, AnotherProcessIsAnsweredOnceItsMessagesAreQueued) {
  Endpoint me("me");
  Forked sender([] {
    Endpoint peer("peer");
    for (const auto& [data, priority] : {std::pair{"c", 300}, {"a", 100}, {"b", 200}}) {
      EXPECT_EQ(peer.Send("me", data, {SEND_QUEUED, static_cast<uint16_t>(priority)}), 0);
    }
  });
  // Each dispatch returns how many messages it handled, and the sender gets the answer it waits
  // for only as this process dispatches. The sum must reach 3 before the sender can end.
  for (int queued = 0; queued < 3;) queued += API(VNTRDISPATCH)(60000);
  EXPECT_EQ(sender.Wait(), 0);
  EXPECT_THAT(me.received, IsEmpty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(me.Receive(), 0);
  EXPECT_EQ(API(VNTRDISPATCH)(0), 3);
  EXPECT_THAT(me.received, ElementsAre("peer:a", "peer:b", "peer:c"));
}

TEST_F(Sending, ThousandsOfAsynchronousMessagesOutliveTheirSenderInOrder) {
  Endpoint me("me");
  std::vector<std::string> expected;
  for (int i = 0; i < 10000; ++i) expected.push_back("peer:" + std::to_string(i));
  const auto peer = Peer("peer", [&](Endpoint& self) {
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(self.Send("me", std::to_string(i), {SEND_ASYNC}), 0);
    }
    // No destructor or exit hook runs after this, so every message must have left the process when
    // its send returned.
    raise(SIGKILL);
  });
  me.Await(expected.size());
  // Compared as a whole, so that a failure does not print 10000 strings.
  EXPECT_TRUE(me.received == expected);
}

TEST_F(Sending, AHandlerInsideAWaitMaySendOnlyAsynchronously) {
  Endpoint a("a"), b("b");
  // It runs while a waits for its reply. A second waiting send is refused with 20528, an
  // asynchronous one is accepted, and closing the waiting socket does not lose the reply, which
  // uses all 32 bits.
  b.handler = [&](const std::string&) {
    EXPECT_EQ(b.Send("a", "nested"), 20528);
    EXPECT_EQ(b.Send("a", "note", {SEND_ASYNC}), 0);
    a.Close();
    return 0xFFFFFFFF;
  };
  EXPECT_EQ(a.Send("b", "x"), 0xFFFFFFFF);
}

TEST_F(Sending, AMessageThatFollowsTheReplyFindsTheSendOver) {
  Endpoint me("me");
  const auto sender = Peer("sender", [](Endpoint& self) {
    EXPECT_EQ(self.Send("me", "x"), 0);
    // The wait must end at the reply. Had it gone on through everything that was there, "after"
    // would be in the list as well.
    EXPECT_THAT(self.received, ElementsAre("me:before"));
    self.Await(2);
  });
  // The sender is stopped meanwhile, so that it finds all three at once.
  me.handler = [&](const std::string&) {
    kill(sender->pid(), SIGSTOP);
    // The signal takes effect some time after kill returns, so this waits until the sender has
    // really stopped.
    waitpid(sender->pid(), nullptr, WUNTRACED);
    return me.Send("sender", "before", {SEND_ASYNC});
  };
  me.Await(1);
  me.Send("sender", "after", {SEND_ASYNC});
  kill(sender->pid(), SIGCONT);
  EXPECT_EQ(sender->Wait(), 0);
}

TEST_F(Sending, AMessageIsStillDeliveredAfterItsSenderHasTimedOutAndGone) {
  Endpoint me("me");
  // With a time-out of 0 the send gives up at once, before this process has dispatched anything.
  Forked sender([] { EXPECT_EQ(Endpoint("late").Send("me", "x", {.timeout = 0}), 20510); });
  EXPECT_EQ(sender.Wait(), 0);
  me.Await(1);
  EXPECT_THAT(me.received, ElementsAre("late:x"));
}

// The late reply must not pass for the reply to the next send, nor the message change with the
// sender's memory.
TEST_F(Sending, AfterATimeOutTheReceiverHasItsOwnCopyAndItsReplyIsLost) {
  Endpoint me("me");
  const auto slow = Peer("slow", [](Endpoint& self) {
    self.handler = [](const std::string& data) { return data.size(); };
    self.Await(2);
    EXPECT_THAT(self.received, ElementsAre("me:x", "me:yy"));
  });
  kill(slow->pid(), SIGSTOP);
  std::string data = "x";
  EXPECT_EQ(me.Send("slow", data, {.timeout = 50}), 20510);
  data = "z";
  kill(slow->pid(), SIGCONT);
  // The reply is the length of the message, so a late reply to "x" would show as 1 here.
  EXPECT_EQ(me.Send("slow", "yy"), 2);
  EXPECT_EQ(slow->Wait(), 0);
  EXPECT_THAT(me.received, IsEmpty());
}

TEST_F(Sending, TheSenderLearnsWhatBecameOfTheReceiver) {
  Endpoint me("me");
  const auto dying = Peer("dying", [](Endpoint& self) {
    self.handler = [](const std::string&) { return raise(SIGKILL); };
    self.Await(1);
  });
  // The send has no time limit, so it is the end of the peer that ends it.
  EXPECT_EQ(me.Send("dying", "x", {.timeout = -1}), 20501);

  Endpoint closing("closing");
  me.handler = [&](const std::string&) {
    closing.Close();
    return 0;
  };
  // This message is still undelivered when the next send begins. Its handler therefore runs inside
  // that send and closes the destination before "x" reaches it.
  me.Send("me", "close it", {SEND_ASYNC});
  EXPECT_EQ(me.Send("closing", "x"), 20505);
  EXPECT_THAT(closing.received, IsEmpty());
}

TEST_F(Sending, ClosingTheLastSocketWithTerminateEndsAWait) {
  const auto silent = Peer("silent", [](Endpoint&) { pause(); });
  Endpoint me("me"), other("other");
  other.Close(/*terminate=*/true);
  // Termination is ignored while another socket is open, so this send works as usual.
  EXPECT_EQ(me.Send("me", "not the last"), 0);

  me.handler = [&](const std::string&) {
    me.Close(/*terminate=*/true);
    return 0;
  };
  me.Send("me", "close", {SEND_ASYNC});
  // Nobody answers and there is no time limit, so only the request made in the handler can end
  // this wait.
  EXPECT_EQ(me.Send("silent", "x", {.timeout = -1}), 20544);
  // Initializing again withdraws the request, or this send would be ended by it too.
  EXPECT_EQ(Endpoint("again").Send("again", "initialized anew"), 0);
}

}  // namespace
}  // namespace qv::test
