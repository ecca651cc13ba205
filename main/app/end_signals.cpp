#include "main/app/end_signals.h"

#include <signal.h>
#include <sys/eventfd.h>

#include <cerrno>

#include "platform/system/guards.h"

namespace qv {
namespace {

// A signal handler can be given nothing.
volatile sig_atomic_t signal_event = -1;

void NoteSignal(int /*number*/) {
  const ScopedValue keep(errno, 0);
  eventfd_write(signal_event, 1);
}

}  // namespace

EndSignals::EndSignals()
    : event_(Descriptor::Checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd")) {
  signal_event = event_.get();
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int number : {SIGINT, SIGTERM}) sigaction(number, &action, nullptr);
}

void EndSignals::Take() const {
  eventfd_t count = 0;
  eventfd_read(event_.get(), &count);
}

}  // namespace qv
