// VNTRNB [MtiTask=<task>]: the network bridge. It tells the task that started it when it is ready.

#include <chrono>
#include <iostream>
#include <string_view>
#include <thread>

#include "platform/bridge/bridge.h"
#include "platform/system/error.h"
#include "platform/tasks/conversation.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/task_directory.h"
#include "transport/shared_names.h"

namespace qv {
namespace {

// Two tasks may start a bridge at once, and the one that wins needs a moment before it listens.
bool AwaitListeningBridge(const TaskDirectory& directory) {
  const Moment deadline = DeadlineAfter(std::chrono::seconds(5));
  while (!Conversation::CanConnect(directory, kBridgeService)) {
    if (TaskClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void ReportInitComplete(const TaskDirectory& directory, std::string_view starter, bool ready) {
  try {
    Conversation::Connect(directory, {SharedName::Kind::kService, starter})
        .Send({.topic = WM_KXNET_INITCOMPLETE, .data = ready ? "1" : "0"});
  } catch (const DdeError&) {
    // The starter has gone, but others may have found the bridge by now.
  }
}

void RunBridge(std::string_view starter) {
  const TaskDirectory directory;
  Bridge bridge(directory);
  if (starter.starts_with(kStarterArgument)) {
    ReportInitComplete(directory, starter, AwaitListeningBridge(directory));
  }
  if (bridge.is_serving()) bridge.Run();
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  try {
    qv::RunBridge(argc > 1 ? argv[1] : "");
    return 0;
  } catch (const qv::Error& error) {
    std::cerr << "VNTRNB: " << error.what() << '\n';
    return 1;
  }
}
