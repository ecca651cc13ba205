// VNTRDAEM keeps the transport library loaded from the first net instance until shortly after the
// last. It runs once for each runtime directory.

#include <chrono>
#include <iostream>
#include <thread>

#include "platform/system/directories.h"
#include "platform/system/error.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/shared_library.h"
#include "platform/tasks/task_directory.h"
#include "platform/tasks/task_list.h"
#include "transport/shared_names.h"

namespace qv {
namespace {

constexpr std::chrono::milliseconds kTick(100);
constexpr int kMostTicks = 100;

// There is no way back from closing: a program that comes now keeps the library loaded itself.
void AwaitOtherUsers(const Roster& users) {
  int ticks = 0;
  do {
    std::this_thread::sleep_for(kTick);
  } while (users.HasOthers() && ticks++ < kMostTicks);
}

void WinMain() {
  const TaskDirectory directory;
  const SharedLibrary library(SystemDirectory(), kTransportLibrary);
  const Roster users(directory, kLibraryUsers);
  // The starter takes the claim as the sign that the daemon is up, so it comes last.
  const auto only_daemon = Claim::Take(directory, kDaemonTask);
  if (!only_daemon) return;

  WatchLine(directory, WM_KXNET_CLOSEDRIVER).AwaitInput(kNever);
  AwaitOtherUsers(users);
}

}  // namespace
}  // namespace qv

int main() {
  try {
    qv::WinMain();
  } catch (const qv::Error& error) {
    std::cerr << "VNTRDAEM: " << error.what() << '\n';
  }
  return 0;
}
