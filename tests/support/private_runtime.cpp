/*
 * Points XDG_RUNTIME_DIR at a temporary folder while the object lives and restores the earlier
 * state at its end. Whether the daemon and the bridge run is read from claims in the task
 * directory. The destructor therefore ends the net instance and polls those claims first, and
 * changes the variable back last.
 */
#include "tests/support/private_runtime.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/tasks/conversation.h"
#include "platform/tasks/task_list.h"
#include "tests/support/command.h"
#include "transport/shared_names.h"

namespace qv::test {
namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";

}  // namespace

PrivateRuntime::PrivateRuntime() {
  if (const char* value = std::getenv(kVariable)) before_ = value;
  setenv(kVariable, path().c_str(), 1);
}

PrivateRuntime::~PrivateRuntime() {
  EndNetInstance();
  EXPECT_TRUE(Eventually([this] { return !DaemonIsRunning() && !BridgeIsRunning(); }))
      << "the daemon or the bridge stays";
  // Nothing in before_ means that the variable was unset, which differs from an empty value, so it
  // is removed again.
  before_ ? setenv(kVariable, before_->c_str(), 1) : unsetenv(kVariable);
}

bool PrivateRuntime::DaemonIsRunning() const { return Claim::IsHeld(TaskDirectory(), kDaemonTask); }

bool PrivateRuntime::BridgeIsRunning() const {
  return Claim::IsHeld(TaskDirectory(), kBridgeService);
}

bool PrivateRuntime::AwaitSocket(const std::string& name) const {
  const TaskDirectory directory;
  return Eventually([&] {
    return Conversation::CanConnect(directory, {SharedName::Kind::kSocket, name});
  });
}

void PrivateRuntime::EndNetInstance() const {
  // RTLD_NOLOAD finds the library only if this process has already loaded it. The handle still
  // counts as a reference, which dlclose gives back.
  void* library = dlopen((BinDir() / "libVNTRAPI.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return;
  constexpr uint16_t kTaskExit = 5;
  reinterpret_cast<int (*)(uint16_t, uint32_t)>(dlsym(library, "NOTIFYCALLBACK"))(kTaskExit, 0);
  dlclose(library);
}

}  // namespace qv::test
