// answer_rows: a host that answers every event of a waiting QUORVL, and prints the microseconds
// from one TRANSFERROW to the next.

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "main/hostapi/qvhost.h"
#include "transport/vntrapi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Host {
  uint32_t Send(QvCommand command, std::string_view items = {}) const {
    // The command's number and the items each follow an \xA4, so a command without items still
    // ends in that byte. The message only points into `text`, which therefore has to live until
    // KXNETSEND returns.
    const std::string text = "S\xCE\xA4" + std::to_string(command) + "\xA4" + std::string(items);
    KXNETMSG message = {.destination = QV_SOCKET,
                        .priority = KXNET_MIN_PRIORITY,
                        .timeout = -1,
                        .length = static_cast<uint32_t>(text.size()),
                        .data = text.data()};
    return KXNETSEND(instance, socket, &message);
  }

  void Receive(std::string_view word) {
    if (word.starts_with("TRANSFERROW")) {
      last_row = Clock::now();
      // Only the first row sets the start; `last_row` moves on with each row, so the two span all
      // gaps between rows.
      if (rows++ == 0) first_row = last_row;
    } else if (word.starts_with("APP_START")) {
      Send(QV_EVENTREPLY, "\xCE" QV_MODULE_VERSION);
    }
    ended = word.starts_with("APP_END");
  }

  uint32_t instance = 0;
  uint32_t socket = 0;
  int rows = 0;
  Clock::time_point first_row, last_row;
  bool ended = false;
};

uint32_t Procedure(void* host, uint32_t message, uintptr_t, void* parameter) {
  if (message != WM_KXNET_REQUEST) return 0;
  const auto* request = static_cast<const KXNETREQUEST*>(parameter);
  const std::string_view text(static_cast<const char*>(request->data), request->length);
  // Skips the byte ahead of the word, so that Receive can compare from the start of the event's
  // name.
  static_cast<Host*>(host)->Receive(text.substr(1));
  return 0;
}

}  // namespace

int main() {
  Host host;
  // The order matters: the socket is opened on the instance that the first call fills in. The
  // window keeps a pointer to `host`, which lives until the end of main.
  if (KXNETINITIALIZE(&host.instance) != 0 ||
      KXNETOPENSOCKET(host.instance, "HOST", VNTRCREATEWINDOW(Procedure, &host), &host.socket) !=
          0) {
    return EXIT_FAILURE;
  }
  while (host.Send(QV_CONNECT) != 0) usleep(10000);
  while (!host.ended) VNTRDISPATCH(-1);
  // Rows have one gap fewer than their number: 101 rows over 5,000 microseconds print 50.0. A
  // single row has no gap and would divide by zero.
  if (host.rows < 2) return EXIT_FAILURE;
  const std::chrono::duration<double, std::micro> all = host.last_row - host.first_row;
  fmt::print("{:.1f}\n", all.count() / (host.rows - 1));
}
