// round_trip send|bare: the microseconds that 100 bytes take to another process and back, through
// the transport or through a bare Unix socket.
// round_trip wait: the milliseconds of processor time that a send uses while it waits 2 seconds.

#include <fmt/format.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string_view>

#include "platform/tasks/descriptor.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

constexpr int kRounds = 10000;
// Signed, like the results of read and write, so that a -1 from either compares as unequal without
// a conversion.
constexpr ssize_t kSize = 100;
using Bytes = std::array<char, kSize>;

// Unlike assert, this also holds in a build with NDEBUG, where the calls inside the condition must
// still run.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Runs `prepare` and then `serve`, over and over, in another process.
class Server {
 public:
  // The child stops itself once `prepare` is done, and the parent waits for that stop before it
  // lets the child go on. When the constructor returns, the server's socket is therefore ready,
  // and the first round cannot come too early.
  Server(const std::function<void()>& prepare, const std::function<void()>& serve) : pid_(fork()) {
    if (pid_ == 0) {
      prepare();
      raise(SIGSTOP);
      while (true) serve();
    }
    waitpid(pid_, nullptr, WUNTRACED);
    kill(pid_, SIGCONT);
  }
  // The child never leaves its loop, so it has to be killed; the wait then collects it, so that no
  // zombie stays behind.
  ~Server() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

// Has no destructor that closes the socket, and TimeSend and TimeWait count on that: their servers
// make a temporary Socket, whose transport socket must stay open after it.
class Socket {
 public:
  explicit Socket(const char* name) {
    // A lambda without captures converts to a plain function pointer, which is passed where a
    // window would be. It answers with the request's length, so a good round trip of 100 bytes
    // makes Send return 100.
    const KXNETNOTIFY answer = [](const KXNETREQUEST* request) { return request->length; };
    Require(KXNETINITIALIZE(&instance_) == 0);
    Require(KXNETOPENSOCKET(instance_, name, reinterpret_cast<uintptr_t>(answer), &handle_) == 0);
  }

  uint32_t Send(int32_t timeout) const {
    const Bytes bytes = {};
    KXNETMSG message = {.destination = "SERVER",
                        .priority = KXNET_MIN_PRIORITY,
                        .timeout = timeout,
                        .length = kSize,
                        .data = bytes.data()};
    return KXNETSEND(instance_, handle_, &message);
  }

 private:
  uint32_t instance_ = 0;
  uint32_t handle_ = 0;
};

double MicrosecondsEach(const std::function<void()>& round_trip) {
  const Moment start = TaskClock::now();
  for (int round = 0; round < kRounds; ++round) round_trip();
  return std::chrono::duration<double, std::micro>(TaskClock::now() - start).count() / kRounds;
}

double TimeSend() {
  // The server forks before the client exists, so the child does not inherit the client's
  // instance.
  const Server server([] { Socket("SERVER"); }, [] { VNTRDISPATCH(-1); });
  const Socket client("CLIENT");
  return MicrosecondsEach([&] { Require(client.Send(KXNET_NO_TIMEOUT) == kSize); });
}

double TimeBare() {
  const sockaddr_un place = {.sun_family = AF_UNIX, .sun_path = "bare"};
  const auto* address = reinterpret_cast<const sockaddr*>(&place);
  // A file left from an earlier run would make bind fail. The name is relative, so it lies in the
  // working directory.
  unlink(place.sun_path);
  const Descriptor listener(socket(AF_UNIX, SOCK_STREAM, 0));
  Require(bind(listener.get(), address, sizeof place) == 0);

  Bytes bytes = {};
  // The listener is bound before the fork and shared with the child. Once it listens, the kernel
  // queues connections, even before the first accept.
  const Server server([&] { listen(listener.get(), SOMAXCONN); },
                      [&] {
                        const Descriptor call(accept(listener.get(), nullptr, nullptr));
                        Require(read(call.get(), bytes.data(), kSize) == kSize);
                        Require(write(call.get(), bytes.data(), kSize) == kSize);
                      });
  // Each round makes a connection of its own, so the figure includes connecting and closing.
  return MicrosecondsEach([&] {
    const Descriptor call(socket(AF_UNIX, SOCK_STREAM, 0));
    Require(connect(call.get(), address, sizeof place) == 0);
    Require(write(call.get(), bytes.data(), kSize) == kSize);
    Require(read(call.get(), bytes.data(), kSize) == kSize);
  });
}

double TimeWait() {
  // This server only pauses and never dispatches, so no answer comes and the send has to run into
  // its timeout.
  const Server server([] { Socket("SERVER"); }, pause);
  const Socket client("CLIENT");
  // Counts the processor time of this process alone: neither the 2 seconds asleep nor the child's
  // time is in it. A send that polled would show here.
  const std::clock_t start = std::clock();
  Require(client.Send(2000) == KXERR_TIMEOUT);
  return 1000.0 * (std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  qv::Require(argc == 2);
  const std::string_view what = argv[1];
  fmt::print("{:.1f}\n", what == "send"   ? qv::TimeSend()
                         : what == "bare" ? qv::TimeBare()
                                          : qv::TimeWait());
}
