/*
 * Starts other programs for the tests and collects what they write and how they end. A Child gives
 * its program three files in memory as standard streams, so its output can be read at any time,
 * even after the end. Run and OutputOf are a Child that is waited for at once, and HeldDatabase
 * keeps one alive to hold a lock. All waiting goes through Eventually, which for a Child polls
 * IsRunning, where the exit status is collected and kept.
 */
#include "tests/support/command.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include "platform/system/error.h"
#include "platform/system/guards.h"

namespace qv::test {
namespace {

// A stream that lies in memory never fills up, so nobody has to read it while the program runs.
int MemoryStream(std::string_view content = "") {
  const int stream = memfd_create("stream", MFD_CLOEXEC);
  // pwrite leaves the file offset at 0, so the program reads its input from the beginning.
  if (stream < 0 || pwrite(stream, content.data(), content.size(), 0) != std::ssize(content)) {
    throw SystemError(errno, "a stream in memory");
  }
  fcntl(stream, F_SETFL, O_APPEND);
  return stream;
}

std::string ContentOf(int stream) {
  std::string content;
  char block[1 << 16];
  // The program shares the offset of this stream, so pread is used, which does not move it. 70000
  // bytes arrive as 65536 and 4464; then 0 ends the loop.
  for (ssize_t size; (size = pread(stream, block, sizeof block, std::ssize(content))) > 0;) {
    content.append(block, size);
  }
  return content;
}

std::vector<std::string> EnvironmentOf(const Command& command) {
  std::vector<std::string> entries;
  for (char** inherited = environ; *inherited != nullptr; ++inherited) {
    const std::string entry = *inherited;
    // Names that the command changes are skipped here, so an unset one is simply never added back.
    if (!command.environment.contains(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  for (const auto& [name, value] : command.environment) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers lead into `texts` and hold only as long as it lives. The temporaries in Child's
// constructor last until posix_spawnp has returned.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

Command HoldingCommand(const std::string& file, std::string_view pragmas,
                       std::string_view statements) {
  const std::string holder = fmt::format(
      "import sqlite3, sys, time\n"
      "connection = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
      "connection.executescript('{} begin exclusive; {}')\n"
      "print('locked', flush=True)\n"
      "time.sleep(60)\n",
      pragmas, statements);
  return {.arguments = {kPython, "-c", holder, file}};
}

}  // namespace

Child::Child(const Command& command) : out_(MemoryStream()), err_(MemoryStream()) {
  const int in = MemoryStream(command.input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const ScopeExit tidy([&] {
    posix_spawn_file_actions_destroy(&actions);
    close(in);
  });
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_, STDERR_FILENO);

  const std::string& program = command.arguments.at(0);
  if (const int reason = posix_spawnp(&pid_, program.c_str(), &actions, nullptr,
                                      Pointers(command.arguments).data(),
                                      Pointers(EnvironmentOf(command)).data())) {
    // No destructor runs for an object whose constructor throws, so the streams are closed here.
    close(out_);
    close(err_);
    throw SystemError(reason, program);
  }
}

Child::~Child() {
  if (IsRunning()) {
    kill(pid_, SIGKILL);
    // Collects the killed program, which would otherwise remain as a zombie.
    waitpid(pid_, nullptr, 0);
  }
  close(out_);
  close(err_);
}

bool Child::IsRunning() {
  // waitpid gives 0 while the program runs. Once it has given the status the pid may go to another
  // process, so it is not asked again. A program ended by SIGKILL, signal 9, yields 137.
  if (int status = 0; !status_ && waitpid(pid_, &status, WNOHANG) != 0) {
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  return !status_;
}

void Child::Signal(int number) {
  if (IsRunning()) kill(pid_, number);
}

std::string Child::Out() const { return ContentOf(out_); }

std::string Child::Err() const { return ContentOf(err_); }

Finished Child::Wait(std::chrono::seconds limit) {
  const auto ended = [this] { return !IsRunning(); };
  if (!Eventually(ended, limit)) {
    ADD_FAILURE() << "The program did not end. It wrote:\n" << Out() << Err();
    Signal(SIGKILL);
    Eventually(ended);
  }
  return {.status = status_.value_or(128 + SIGKILL), .out = Out(), .err = Err()};
}

Finished Run(const Command& command) { return Child(command).Wait(); }

std::string OutputOf(const Command& command) {
  const Finished finished = Run(command);
  EXPECT_EQ(finished.status, 0) << command.arguments.at(0) << ": " << finished.err;
  return finished.out;
}

std::string OutputOf(std::vector<std::string> arguments) {
  return OutputOf(Command{.arguments = std::move(arguments)});
}

// A program built with the address sanitizer wants its runtime loaded before all else, and the
// runtime finds the C++ library that it stands in front of only if that is loaded as early.
Command Preloading(Command command, const std::vector<std::string>& libraries) {
  std::vector<std::string> preloaded;
#ifdef __SANITIZE_ADDRESS__
  // One address from each of the two libraries is enough for dladdr to name the file it was loaded
  // from.
  for (const void* symbol : {reinterpret_cast<const void*>(&__asan_address_is_poisoned),
                             reinterpret_cast<const void*>(&std::terminate)}) {
    if (Dl_info library; dladdr(symbol, &library) != 0) preloaded.push_back(library.dli_fname);
  }
#endif
  preloaded.insert(preloaded.end(), libraries.begin(), libraries.end());
  // An entry would replace an inherited LD_PRELOAD, so without libraries none is made.
  if (!preloaded.empty())
    command.environment["LD_PRELOAD"] = fmt::format("{}", fmt::join(preloaded, " "));
  return command;
}

// The interpreter is not built with the sanitizers. Its own leaks are not ours to report; the
// library's are, where a host of ours loads it.
Command InPython(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kPython);
  Command command = Preloading({.arguments = std::move(arguments)}, {});
#ifdef __SANITIZE_ADDRESS__
  const char* options = std::getenv("ASAN_OPTIONS");
  // Of two settings for the same option the later one counts, so this one goes last.
  command.environment["ASAN_OPTIONS"] = std::string(options ? options : "") + ":detect_leaks=0";
#endif
  return command;
}

HeldDatabase::HeldDatabase(const std::string& file, std::string_view pragmas,
                           std::string_view statements)
    : holder_(HoldingCommand(file, pragmas, statements)) {
  // Ends early if the holder fails, for instance because the file is locked already.
  Eventually([&] { return holder_.Out().ends_with('\n') || !holder_.IsRunning(); });
}

void HeldDatabase::Release() {
  // A killed holder cannot commit, and its locks go when the process does, hence the wait.
  holder_.Signal(SIGKILL);
  holder_.Wait();
}

bool Eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it gets a last chance after the final sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace qv::test
