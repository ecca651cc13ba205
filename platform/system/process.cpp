/*
 * Starts programs through posix_spawn and finds running ones through /proc. A Launch first gathers
 * the located file, the argument pointers, the signal settings and the file actions, and both
 * kinds of start then call its Spawn. Start leaves the program a child of the caller, whose end
 * IsRunning collects. StartDetached puts a short-lived process in between, which hands back the
 * pid in shared memory and a failure in its exit status.
 */
#include "platform/system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// All that a start needs, gathered beforehand so that Spawn is safe between fork and exit.
class Launch {
 public:
  Launch(const Path& program, const std::vector<std::string>& arguments)
      : file_(Locate(program)), words_{file_.data()} {
    // These pointers lead into the caller's strings, and the first one into file_, so the
    // arguments must outlive the Launch and a Launch cannot be copied.
    for (const std::string& word : arguments) words_.push_back(const_cast<char*>(word.c_str()));
    words_.push_back(nullptr);

    sigset_t signals;
    posix_spawnattr_init(&attributes_);
    // A blocked or ignored signal would stay so across exec. The empty mask unblocks all, and the
    // full default set undoes what the starter ignores.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, kFreshSignals);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  ~Launch() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  const std::string& file() const { return file_; }

  void Detach() {
    // Setting flags replaces the earlier ones, so the fresh signals are named again.
    posix_spawnattr_setflags(&attributes_, kFreshSignals | POSIX_SPAWN_SETSID);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      posix_spawn_file_actions_addopen(&actions_, stream, "/dev/null", O_RDWR, 0);
    }
  }

  // 0, or the reason for the failure.
  int Spawn(pid_t& pid) const {
    return posix_spawn(&pid, file_.c_str(), &actions_, &attributes_, words_.data(), environ);
  }

 private:
  static constexpr short kFreshSignals = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;

  // Declared before words_, because members are initialised in this order and words_ takes its
  // first pointer from here.
  std::string file_;
  std::vector<char*> words_;
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

Process Process::Start(const Path& program, const std::vector<std::string>& arguments) {
  const Launch launch(program, arguments);
  pid_t pid = 0;
  if (const int reason = launch.Spawn(pid)) throw SystemError(reason, launch.file());
  return Process(pid);
}

pid_t Process::StartDetached(const Path& program, const std::vector<std::string>& arguments) {
  Launch launch(program, arguments);
  launch.Detach();

  // A go-between starts the program and ends at once, so nobody here has to wait for the program.
  void* shared =
      mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw SystemError(errno, launch.file());
  const ScopeExit unmap([shared] { munmap(shared, sizeof(pid_t)); });
  pid_t& started = *static_cast<pid_t*>(shared);

  const pid_t go_between = fork();
  if (go_between < 0) throw SystemError(errno, launch.file());
  // _exit leaves the buffers and exit handlers copied from the parent alone. The reason travels as
  // the status: ENOENT, 2 on Linux, comes back as 2, and 0 means that the pid has been written.
  if (go_between == 0) _exit(launch.Spawn(started));
  int status = 0;
  TEMP_FAILURE_RETRY(waitpid(go_between, &status, 0));
  if (WEXITSTATUS(status) != 0) throw SystemError(WEXITSTATUS(status), launch.file());
  return started;
}

bool Process::IsRunning() {
  // waitpid gives 0 while the child runs. Its pid or -1 counts as ended, and that is remembered
  // because a collected pid may be given to another process.
  if (!ended_) ended_ = waitpid(pid_, nullptr, WNOHANG) != 0;
  return !ended_;
}

std::optional<pid_t> FindProcess(const Path& program) {
  const fs::path file = Locate(program);
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::optional<int64_t> pid = ParseInteger(entry.path().filename().string());
    struct stat status;
    if (!pid || stat(entry.path().c_str(), &status) != 0 || status.st_uid != geteuid()) continue;
    // Compares the files themselves, not their names. A process that ends meanwhile sets the error
    // and counts as no match.
    if (std::error_code gone; fs::equivalent(entry.path() / "exe", file, gone)) return *pid;
  }
  return std::nullopt;
}

}  // namespace qv
