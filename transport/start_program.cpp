#include "transport/start_program.h"

#include <fmt/format.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/system/directories.h"
#include "platform/system/error.h"
#include "platform/system/process.h"
#include "platform/system/text.h"
#include "platform/tasks/conversation.h"
#include "platform/tasks/descriptor.h"
#include "platform/tasks/message_loop.h"
#include "platform/tasks/switchboard.h"
#include "platform/tasks/task_list.h"
#include "transport/names.h"
#include "transport/shared_names.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kTimeToGetReady(10000);
constexpr std::chrono::milliseconds kGlance(2);

bool IsProgram(const fs::path& file) {
  std::error_code missing;
  return fs::is_regular_file(file, missing) && access(file.c_str(), X_OK) == 0;
}

// Our own programs are found without regard to case, as their sockets are. On the PATH that would
// make a command of too many a socket name.
std::optional<fs::path> FindProgram(const std::string& name) {
  if (Contains(name, "/")) return std::nullopt;
  for (const std::string& folder : {SystemDirectory(), HomeDirectory()}) {
    std::error_code missing;
    for (const fs::path& file : fs::directory_iterator(folder, missing)) {
      if (IsSameName(file.filename().string(), name) && IsProgram(file)) return file;
    }
  }
  for (const std::string& folder : Split(Environment("PATH"), ":")) {
    const fs::path file = fs::path(folder) / name;
    if (file.is_absolute() && IsProgram(file)) return file;
  }
  return std::nullopt;
}

bool AwaitProgram(pid_t task, const std::function<bool()>& is_ready) {
  const Descriptor end(static_cast<int>(syscall(SYS_pidfd_open, task, 0)));
  bool has_ended = !end && errno == ESRCH;
  const Moment deadline = DeadlineAfter(kTimeToGetReady);
  while (!is_ready() && TaskClock::now() < deadline) {
    if (has_ended) return false;
    has_ended = end.AwaitInput(DeadlineAfter(kGlance));
  }
  return true;
}

}  // namespace

bool StartProgram(const std::string& name, const std::vector<std::string>& arguments,
                  const std::function<bool()>& is_ready) {
  try {
    const std::optional<fs::path> file = FindProgram(name);
    return file && AwaitProgram(Process::StartDetached(file->string(), arguments), is_ready);
  } catch (const Error&) {
    return false;
  }
}

bool StartDaemon(const TaskDirectory& directory) {
  const auto is_running = [&] { return Claim::IsHeld(directory, kDaemonTask); };
  return is_running() || StartProgram(std::string(kDaemonTask.text), {}, is_running);
}

// The report comes through a loop of its own, so that the task's other messages stay queued.
bool StartNetworkBridge(const TaskDirectory& directory) {
  if (Conversation::CanConnect(directory, kBridgeService)) return true;

  std::optional<bool> ready;
  MessageLoop loop;
  Switchboard switchboard(loop, [&](const Transaction& report) {
    if (report.packet.topic == WM_KXNET_INITCOMPLETE) ready = report.packet.data != "0";
  });
  const std::string starter = fmt::format("{}{}", kStarterArgument, getpid());
  const auto service = switchboard.Serve(directory, {SharedName::Kind::kService, starter});
  StartProgram(std::string(kBridgeService.text), {starter}, [&] {
    loop.CollectPending();
    return ready.has_value();
  });
  return ready.value_or(false);
}

}  // namespace qv
