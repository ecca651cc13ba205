/*
 * Checks which texts are valid names and destinations, who holds a name and when it becomes free,
 * and that failures come out of the C interface as codes. Names are shared by the processes that
 * use one runtime directory, so rivals and peers are forked and then killed, closed or left
 * running while the test tries the same name. The global operator new is replaced here so that
 * allocations can be made to fail; the flag for it covers the whole process, and the test that
 * sets it does so in a forked child.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>

#include "tests/support/command.h"
#include "transport/tests/endpoint.h"

namespace qv::test {
namespace {

// While it is set, every allocation of the process fails, the library's among them.
bool allocations_fail = false;

}  // namespace
}  // namespace qv::test

void* operator new(size_t size) {
  // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
  // for one byte.
  void* memory = qv::test::allocations_fail ? nullptr : std::malloc(size ? size : 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace qv::test {
namespace {

using Registry = TransportTest;
using testing::ElementsAre;

// A text with several faults gets the code of the first check that fails. As a name, 40 letters
// and a space give 20543 and not 20541, so the space counts before the length; 40 letters and a
// backslash give 20541, so the length counts before the backslash. A node may have 14 characters:
// "fifteen-letters" has 15 and gets the same code as an empty node. The longest valid destination
// has 2 + 14 + 1 + 40 = 57 characters.
TEST_F(Registry, ChecksNamesAndDestinations) {
  const std::string longest(40, 'n');
  const struct {
    std::string text;
    uint32_t as_name;
    uint32_t as_destination;
  } cases[] = {
      {"", 20540, 20536},
      {longest, 0, 0},
      {longest + "n", 20541, 20541},
      {longest + " ", 20543, 20537},
      {longest + "\\", 20541, 20541},
      {R"(\a)", 20542, 20542},
      {R"(\\node)", 20542, 20538},
      {R"(\\\a)", 20542, 20539},
      {R"(\\fifteen-letters\a)", 20542, 20539},
      {R"(\\fourteen-chars\)", 20542, 20540},
      {R"(\\fourteen-chars\)" + longest, 20541, 0},
      {R"(\\node\a\b)", 20542, 20542},
  };
  for (const auto& [text, as_name, as_destination] : cases) {
    EXPECT_EQ(API(VALIDATESOCKETNAME)(text.c_str()), as_name) << text;
    EXPECT_EQ(API(VALIDATEDEST)(text.c_str()), as_destination) << text;
  }
}

TEST_F(Registry, MakesAndSplitsDestinations) {
  // Either output may be null, so each part is asked for alone. The buffers hold 14 and 40
  // characters and a terminator.
  const auto split = [](const std::string& destination) {
    char node[15], socket[41];
    API(SPLITSOCKETNAME)(destination.c_str(), node, nullptr);
    API(SPLITSOCKETNAME)(destination.c_str(), nullptr, socket);
    return std::string(node) + "|" + socket;
  };
  // Room for the longest destination, 57 characters, and its terminator.
  char made[58];
  EXPECT_STREQ(API(MAKESOCKETNAME)(made, "node", "a"), R"(\\node\a)");
  EXPECT_EQ(split(made), "node|a");
  EXPECT_EQ(split("a"), "|a");
  // Repeated backslashes separate like one, and whatever follows the second part is dropped.
  EXPECT_EQ(split(R"(a\\b\c)"), "a|b");

  // Parts that are too long are cut to 14 and 40 characters, both in splitting and in making, so
  // neither writes past its buffer.
  const std::string huge(99, 'x');
  const std::string cut = huge.substr(0, 14) + "|" + huge.substr(0, 40);
  EXPECT_EQ(split(huge + "\\" + huge), cut);
  EXPECT_EQ(split(API(MAKESOCKETNAME)(made, huge.c_str(), huge.c_str())), cut);
}

TEST_F(Registry, NoFailureCrossesTheInterface) {
  EXPECT_EQ(API(KXNETINITIALIZE)(nullptr), KXERR_BAD_POINTER);
  uint32_t instance = 0;
  ASSERT_EQ(API(KXNETINITIALIZE)(&instance), 0);
  EXPECT_EQ(API(KXNETOPENSOCKET)(instance, "name", 0, nullptr), KXERR_BAD_POINTER);
  EXPECT_EQ(API(MAKESOCKETNAME)(nullptr, "node", "name"), nullptr);

  EXPECT_EQ(Forked([] {
              // The functions are looked up beforehand because API builds strings and may
              // allocate, which must not happen once the flag is set.
              const auto make = API(MAKESOCKETNAME);
              const auto split = API(SPLITSOCKETNAME);
              const auto initialize = API(KXNETINITIALIZE);
              const std::string huge(99, 'x');  // longer than a string holds without allocating
              char made[58] = "", node[15] = "", socket[41] = "";
              uint32_t code = 0, instance = 0;
              bool thrown = false;
              allocations_fail = true;
              try {
                make(made, huge.c_str(), huge.c_str());
                split(made, node, socket);
                code = initialize(&instance);  // a forked child starts without an instance
              } catch (...) {
                thrown = true;
              }
              // The expectations allocate too, so they have to wait until this is cleared.
              allocations_fail = false;
              EXPECT_FALSE(thrown);
              // Making and splitting must give their full results without memory; initializing
              // cannot, and has to say so with a code.
              EXPECT_EQ(made, R"(\\)" + huge.substr(0, 14) + R"(\)" + huge.substr(0, 40));
              EXPECT_EQ(std::string(node) + "|" + socket,
                        huge.substr(0, 14) + "|" + huge.substr(0, 40));
              EXPECT_EQ(code, KXERR_MEMORY);
            }).Wait(),
            0);
}

TEST_F(Registry, MapsDdeErrors) {
  for (const auto& [error, code] : {std::pair{0, 0},
                                    {0x4001, 20528},
                                    {0x400D, 20528},
                                    {0x4002, 20510},
                                    {0x4007, 20001},
                                    {0x4003, 20000}}) {
    EXPECT_EQ(API(MAPERROR)(error), code) << error;
  }
}

TEST_F(Registry, ATaskHasOneInstanceThatOthersCanSee) {
  // Without an instance there is nothing to dispatch, which gives -1 and not a count of 0.
  EXPECT_EQ(API(VNTRDISPATCH)(0), -1);
  const auto server = Server("server");
  EXPECT_NE(API(KXNETQUERYINSTANCE)(server->pid()), 0);
  EXPECT_EQ(API(KXNETQUERYINSTANCE)(getpid()), 0);

  const Endpoint a("a"), b("b");
  // The second socket does not make a second instance, since KXNETINITIALIZE hands out the one
  // that exists.
  EXPECT_EQ(a.instance, b.instance);
  EXPECT_EQ(API(KXNETQUERYINSTANCE)(getpid()), a.instance);

  const uint32_t unknown = a.instance + 1;
  // It starts as 1 so that the 0 expected below proves that a failed open clears it.
  uint32_t handle = 1;
  // The name is looked at before the instance: a name held by another process, in whatever case,
  // or an invalid one is reported even with an unknown instance. With a free name the instance
  // itself is the fault.
  EXPECT_EQ(API(KXNETOPENSOCKET)(unknown, "SERVER", 0, &handle), 20504);
  EXPECT_EQ(API(KXNETOPENSOCKET)(unknown, "a b", 0, &handle), 20543);
  EXPECT_EQ(API(KXNETOPENSOCKET)(unknown, "free", 0, &handle), 20503);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(API(KXNETSETMODE)(unknown, 1), 20503);
  EXPECT_EQ(API(KXNETRECEIVE)(unknown, a.handle), 20503);

  server->Kill();
  EXPECT_EQ(API(KXNETQUERYINSTANCE)(server->pid()), 0);
}

TEST_F(Registry, NamesAreUniqueUntilTheirProcessEndsInAnyWay) {
  Endpoint me("me");
  EXPECT_EQ(Endpoint("ME").open_code, 20504);
  // SIGKILL leaves the peer no chance to clean up, SIGSEGV goes through the library's fault
  // handler, and SIGTERM ends the peer without its exit hooks.
  for (const int signal : {SIGKILL, SIGSEGV, SIGTERM}) {
    // Forked with the default action for SIGSEGV: the address sanitizer's own would take the one
    // sent below for a fault of the peer and exit with 1 instead of ending by it.
    struct sigaction plain = {}, sanitizers = {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGSEGV, &plain, &sanitizers);
    const auto peer = Peer("Name", [](Endpoint&) { pause(); });
    sigaction(SIGSEGV, &sanitizers, nullptr);
    EXPECT_EQ(Endpoint("nAME").open_code, 20504);
    // Both limits are zero, so the SIGSEGV round writes no core file.
    const rlimit no_core = {};
    prlimit(peer->pid(), RLIMIT_CORE, &no_core, nullptr);
    kill(peer->pid(), signal);
    // The peer must end by the signal itself, 139 for SIGSEGV, so the library's handler may not
    // swallow it.
    EXPECT_EQ(peer->Wait(), 128 + signal);
    EXPECT_EQ(me.Send("name", "x"), 20511);
    // This takes the name and gives it back at the end of the statement, so the next round's peer
    // can have it.
    EXPECT_EQ(Endpoint("name").open_code, 0);
  }
}

TEST_F(Registry, OneOfManyRivalsGetsAName) {
  Endpoint referee("referee");
  std::vector<std::unique_ptr<Forked>> rivals;
  for (int i = 0; i < 8; ++i) {
    rivals.push_back(std::make_unique<Forked>([i] {
      const Endpoint prize("prize");
      Endpoint("rival" + std::to_string(i)).Send("referee", prize.open_code ? "lost" : "won");
      // The winner has to stay alive with its socket open. If it ended, the name would be free
      // again and a later rival could win as well.
      pause();
    }));
  }
  referee.Await(rivals.size());
  EXPECT_THAT(referee.received, testing::Contains(testing::EndsWith("won")).Times(1));
}

TEST_F(Registry, AForkedChildNeitherKeepsNorTakesAwayItsParentsNames) {
  Endpoint me("me");
  // The exit notification gives up the instance of the process it runs in. In a forked child it
  // must not touch the parent's, which the next send checks.
  EXPECT_EQ(Forked([] { API(NOTIFYCALLBACK)(KXNET_NOTIFY_TASK_EXIT, 0); }).Wait(), 0);
  EXPECT_EQ(me.Send("me", "still here"), 0);

  // This child is forked while "me" is open and lives on. If it kept anything inherited that holds
  // the name, the name would still be taken after the parent closes it.
  const auto child = Server("child");
  me.Close();
  EXPECT_EQ(Endpoint("me").open_code, 0);
}

TEST_F(Registry, ANameIsNeitherAPathNorACommand) {
  Endpoint me("me");
  // The comparison covers the top level of the runtime directory, where a name used as a path or
  // as a command could leave an entry.
  const auto listing = [&] {
    std::set<std::filesystem::path> entries(std::filesystem::directory_iterator(runtime_.path()),
                                            {});
    return entries;
  };
  const auto before = listing();
  for (const std::string name : {"../x", "..", "/bin/true", "true;true", "$(true)", "\xE9\xFF"}) {
    Endpoint odd(name);
    EXPECT_EQ(me.Send(name, "x"), 0) << name;
    EXPECT_THAT(odd.received, ElementsAre("me:x"));
    // The send fails although a socket of this name is open, because the flag asks for a program
    // and the name must not be run as one.
    EXPECT_EQ(me.Send(name, "x", {SEND_START_PROGRAM}), 20002) << name;
    EXPECT_EQ(listing(), before);
  }
}

}  // namespace
}  // namespace qv::test
