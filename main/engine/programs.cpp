#include "main/engine/programs.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/system/file.h"
#include "platform/system/process.h"

namespace qv {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

std::optional<Process> Start(const Path& program) {
  try {
    return Process::Start(program);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::string UnableToLoad(const Path& program) {
  return fmt::format("Unable to load {}.", program.text());
}

// False when a request to cancel came first.
bool WaitFor(Services& services, Process& process, const Path& program) {
  services.run_window.ShowStatus(
      fmt::format("Waiting until program {} finishes...", program.FileName()));
  while (process.IsRunning()) {
    services.user.Yield();
    if (services.run.cancel_requested) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace

void RunProgramBefore(RunContext& run) {
  Services& services = run.services;
  const Path program = run.setup.program_before;
  if (!IsFile(program)) {
    RefuseRun(services.user,
              "Program specified to run before transfer was not found. File: " + program.text());
  }
  if (FindProcess(program)) return;

  services.run_window.ShowStatus(fmt::format("Loading {}...", program.FileName()));
  services.user.Yield();
  std::optional<Process> process = Start(program);
  if (!process) RefuseRun(services.user, UnableToLoad(program));
  while (run.setup.before_wait && !WaitFor(services, *process, program)) run.StopIfCancelled();
  services.run_window.ShowStatus("Processing...");
}

void RunProgramAfter(RunContext& run, bool cancelled) {
  User& user = run.services.user;
  const Path program = run.setup.program_after;
  if (cancelled && !user.Confirm(fmt::format("Run program {} now?", program.text()), "Question")) {
    return;
  }
  if (!IsFile(program)) {
    return user.ShowMessage(
        fmt::format("Program {} specified to run after transfer was not found.", program.text()));
  }
  std::optional<Process> process = Start(program);
  if (!process) return user.ShowMessage(UnableToLoad(program));
  if (run.setup.after_wait) WaitFor(run.services, *process, program);
}

}  // namespace qv
