// The library's life in a task, from its loading to the task's end or fault, and the exports that
// need its state.

#include "transport/vntrapi.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/tasks/conversation.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/task_directory.h"
#include "platform/tasks/task_list.h"
#include "transport/guarded.h"
#include "transport/message.h"
#include "transport/net_instance.h"
#include "transport/send.h"
#include "transport/shared_names.h"
#include "transport/start_program.h"
#include "transport/windows.h"

namespace qv {
namespace {

struct TaskState {
  // Windows belong to the task and not to the instance: they can be made before there is one and
  // stay when it ends.
  Windows windows;
  // Empty if joining failed at loading, and again after the exit notification.
  std::optional<Roster> library_users;
  // Exit and fork hooks cannot be removed, so a task that initializes again must not add them
  // twice.
  bool exit_hooks_installed = false;
  // A call that delivers messages holds a share, since a notify target may end the instance.
  std::shared_ptr<NetInstance> instance;
};

// A C interface has nowhere else to keep it. It is never destroyed, so that a program may still
// call in from the last of its own destructors.
TaskState& Task() {
  // Built at the first call, so the constructor function that runs at loading finds it whatever
  // the order of other static objects.
  static TaskState& state = *new TaskState;
  return state;
}

// Returns a share, so the instance lives to the end of the caller's work even if a handler ends it
// meanwhile. An id that is not the current one finds nothing, for example the parent's id in a
// forked child.
std::shared_ptr<NetInstance> FindInstanceById(uint32_t id) {
  const std::shared_ptr<NetInstance>& instance = Task().instance;
  return instance && instance->id() == id ? instance : nullptr;
}

// emplace drops an earlier entry and makes a new one, so this also works after a failed attempt at
// loading or after the exit notification.
void JoinLibraryUsers() { Task().library_users.emplace(TaskDirectory(), kLibraryUsers).Join(); }

// Without a runtime directory the library still loads, and KXNETINITIALIZE fails.
[[gnu::constructor]] void InitTransportLibrary() { Guarded(JoinLibraryUsers); }

void DestroyInstance() {
  // The state is emptied before Close runs, so a call that comes in from there finds no instance,
  // and a second DestroyInstance does nothing.
  if (const auto instance = std::exchange(Task().instance, nullptr)) instance->Close();
}

// A program with a fault handler of its own may live through a fault, so it is left alone.
bool InstallFaultHandler() {
  struct sigaction action = {};
  if (sigaction(SIGSEGV, nullptr, &action) != 0) return false;
  // This is also the way out at a second initialization, when the handler found is the library's
  // own.
  if (action.sa_handler != SIG_DFL) return true;
  action.sa_handler = FAULTHANDLER;
  // The default action is back before the handler runs, so the signal that FAULTHANDLER raises
  // again ends the process instead of calling the handler once more.
  action.sa_flags = SA_RESETHAND;
  return sigaction(SIGSEGV, &action, nullptr) == 0;
}

uint32_t InstallTaskHooks() {
  bool& installed = Task().exit_hooks_installed;
  // A forked child inherits the flag along with the hooks. The fork hook makes the child drop its
  // copy of the instance; the fault handler is looked at on every call, because the program may
  // have changed it since.
  installed = installed || (std::atexit([] { NOTIFYCALLBACK(KXNET_NOTIFY_TASK_EXIT, 0); }) == 0 &&
                            pthread_atfork(nullptr, nullptr, DestroyInstance) == 0);
  return installed && InstallFaultHandler() ? 0 : KXERR_HOOKS;
}

uint32_t CreateInstance() {
  JoinLibraryUsers();
  auto instance = std::make_shared<NetInstance>(Task().windows);
  if (instance->was_first() && !StartDaemon(instance->directory())) return KXERR_DAEMON;
  if (const uint32_t code = instance->CreateObjectWindow()) return code;
  if (const uint32_t code = InstallTaskHooks()) return code;
  // The instance is stored last. If a step above fails, the local share is the only one, so the
  // half-made instance goes away and the next KXNETINITIALIZE starts afresh.
  Task().instance = std::move(instance);
  return 0;
}

}  // namespace
}  // namespace qv

using qv::CodeOf;
using qv::FindInstanceById;
using qv::Guarded;
using qv::Task;

uint32_t KXNETINITIALIZE(uint32_t* instance) {
  if (!instance) return KXERR_BAD_POINTER;
  *instance = 0;
  return CodeOf(KXERR_TASK_INFORMATION, [&]() -> uint32_t {
    if (!Task().instance) {
      if (const uint32_t code = qv::CreateInstance()) return code;
    }
    // A second call returns the same id, and it withdraws a request to terminate that would
    // otherwise end the next wait.
    Task().instance->terminate_requested = false;
    *instance = Task().instance->id();
    return 0;
  });
}

uint32_t KXNETQUERYINSTANCE(int32_t task) {
  return Guarded(uint32_t{0}, [&]() -> uint32_t {
    // The number of the task serves as the id of its instance, so a task found in the roster is
    // its own answer. A failure gives 0, like a task without an instance.
    return qv::Roster(qv::TaskDirectory(), qv::kNetInstances).Contains(task) ? task : 0;
  });
}

uint32_t KXNETSETMODE(uint32_t instance, uint16_t mode) {
  return CodeOf(KXERR_SYSTEM, [&]() -> uint32_t {
    const auto found = FindInstanceById(instance);
    if (!found) return KXERR_NO_INSTANCE;
    // The mode belongs to the instance, so it holds for all its sockets.
    found->mode = mode;
    return 0;
  });
}

uint32_t KXNETOPENSOCKET(uint32_t instance, const char* name, uintptr_t notify, uint32_t* socket) {
  if (!socket) return KXERR_BAD_POINTER;
  *socket = 0;
  // The name is checked before the instance, so an invalid name is reported even when the id is
  // unknown.
  if (const uint32_t code = VALIDATESOCKETNAME(name)) return code;
  return CodeOf(KXERR_REGISTER_SERVICE, [&]() -> uint32_t {
    const auto found = FindInstanceById(instance);
    if (!found) {
      // A name that is taken, in this task or another, counts for more than the missing instance.
      const bool taken =
          qv::Claim::IsHeld(qv::TaskDirectory(), {qv::SharedName::Kind::kSocket, name});
      return taken ? KXERR_DUPLICATE_SOCKET : KXERR_NO_INSTANCE;
    }
    const qv::SocketRecord* opened = found->OpenSocket(name, notify);
    if (!opened) return KXERR_DUPLICATE_SOCKET;
    *socket = opened->handle;
    return 0;
  });
}

void KXNETCLOSESOCKET(uint32_t instance, uint32_t socket, uint16_t terminate) {
  Guarded([&] {
    const auto found = FindInstanceById(instance);
    if (!found) return;
    // Guarded on its own, so that a failure to free the socket does not skip the request to
    // terminate.
    Guarded([&] { found->FreeSocket(socket); });
    if (terminate && !found->has_sockets()) KXNETTERMINATE(instance);
  });
}

void KXNETTERMINATE(uint32_t instance) {
  Guarded([&] {
    // This leaves a mark and destroys nothing, so a handler may call it while a send further up
    // the stack still uses the instance. The wait there ends when it sees the mark.
    if (const auto found = FindInstanceById(instance)) found->terminate_requested = true;
  });
}

uint32_t KXNETSEND(uint32_t instance, uint32_t socket, KXNETMSG* message) {
  if (!message) return KXERR_BAD_POINTER;
  return CodeOf(KXERR_SYSTEM, [&]() -> uint32_t {
    const auto found = FindInstanceById(instance);
    if (!found) return KXERR_NO_INSTANCE;
    // The block is passed on as writable, because the send reports through MSG_ANSWERED in its
    // flags whether the result is the receiver's reply.
    return qv::Send(*found, socket, *message);
  });
}

uint32_t KXNETRECEIVE(uint32_t instance, uint32_t socket) {
  return CodeOf(KXERR_POST, [&]() -> uint32_t {
    const auto found = FindInstanceById(instance);
    if (!found) return KXERR_NO_INSTANCE;
    // The socket's notify target is not called yet; the next dispatch delivers the message.
    return found->Receive(socket);
  });
}

int VNTRDESCRIPTOR() {
  // A host polls this for input and then calls VNTRDISPATCH(0). There is no descriptor before
  // KXNETINITIALIZE has succeeded.
  return Guarded(-1, [] { return Task().instance ? Task().instance->loop().descriptor() : -1; });
}

int VNTRDISPATCH(int timeout_ms) {
  return Guarded(-1, [&] {
    // A copy and not a reference, as a handler may end the instance while Dispatch is running.
    const auto instance = Task().instance;
    if (!instance) return -1;
    return instance->Dispatch(qv::DeadlineAfter(std::chrono::milliseconds(timeout_ms)));
  });
}

uint16_t VNTRCREATEWINDOW(VNTRWNDPROC procedure, void* context) {
  // A valid window is never 0, so 0 tells the caller that none was made.
  if (!procedure) return 0;
  return Guarded(uint16_t{0}, [&] { return Task().windows.Create(procedure, context); });
}

void VNTRDESTROYWINDOW(uint16_t window) {
  Guarded([&] { Task().windows.Destroy(window); });
}

uint32_t MSGFILTERHOOK(int code, uintptr_t notify) {
  // Other codes get 0 without any window being asked, and so does a notify value that yields no
  // answer.
  if (code != KXNET_FILTER_DDE_WAIT) return 0;
  return Guarded(uint32_t{0},
                 [&] { return Task().windows.Send(notify, WM_KXNET_WAITING).value_or(0); });
}

int NOTIFYCALLBACK(uint16_t notification, uint32_t) {
  if (notification == KXNET_NOTIFY_TASK_EXIT) {
    Guarded([] {
      // The instance closes while the task is still entered as a user of the library, and that
      // entry goes last. A second notification finds both gone and does nothing.
      qv::DestroyInstance();
      Task().library_users.reset();
    });
  }
  return 1;
}

// The kernel would free the names too, but only after it has written the core file.
int FAULTCALLBACK() {
  // It withdraws the names and leaves the rest of the instance as it is, because the process is
  // about to end.
  Guarded([] {
    if (Task().instance) Task().instance->WithdrawNames();
  });
  return 0;
}

void FAULTHANDLER(int signal) {
  if (signal == SIGSEGV) FAULTCALLBACK();
  // Raised again so that the parent sees the task end by this signal. It is blocked while the
  // handler runs and takes effect on return.
  raise(signal);
}
