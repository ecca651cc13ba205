#include "platform/database/sqlite/repair.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/database/errors.h"
#include "platform/database/sqlite/salvage.h"
#include "platform/database/sqlite/session.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"

namespace qv::db {
namespace {

// Throws while another program has the file open: it would go on writing to the old one.
// The commits in the file's log are the user's last saves, and the salvage reads the file alone, so
// they are copied back into it first: closing would do so too, but say nothing where that failed,
// and the salvage would then miss them. A failure there throws and leaves the log as it was.
bool IsSound(const std::string& file) {
  try {
    Session session(file, SQLITE_OPEN_READWRITE);
    session.LockExclusively();
    session.CopyLogBack();
    return session.connection().Ask("PRAGMA integrity_check(1)") == Value("ok");
  } catch (const Error& error) {
    if (error.number() != kCorrupted && error.number() != kSyntaxError) throw;
    return false;
  }
}

// A log left beside a file is replayed onto whatever file next has that name, so a file that takes
// the place of another must never meet the other's log: a log that cannot be removed throws. The
// write-ahead log goes last, so that a failure before it leaves the old file its commits.
constexpr const char* kLogs[] = {"-shm", "-journal", "-wal"};

void RemoveLogs(const std::string& file) {
  for (const char* suffix : kLogs) RemoveFile(file + suffix);
}

// The damaged file's copy keeps its logs too, for whoever opens it to read what they hold.
void CopyWithLogs(const std::string& file, const std::string& copy) {
  for (const char* suffix : kLogs) {
    if (IsFile(file + suffix)) CopyFile(file + suffix, copy + suffix);
  }
  CopyFile(file, copy);
}

// A file that was damaged before keeps its copy: "-damaged", then "-damaged2" and so on.
std::string UnusedCopyName(const std::string& first) {
  std::string name = first;
  for (int number = 2; IsFile(name); ++number) name = first + std::to_string(number);
  return name;
}

}  // namespace

void RepairSqliteFile(const Path& file, const std::function<void(const Path&)>& finish) {
  const std::string name = std::filesystem::canonical(LocateDatabase(file));
  if (IsSound(name)) {
    if (finish) finish(name);
    return;
  }

  const std::string fresh = name + "-repaired";
  // What an earlier repair left must go before the new file is made, or its log would meet it.
  RemoveLogs(fresh);
  RemoveFile(fresh);
  // Only tidies: the next repair removes, and checks, whatever is left.
  const ScopeExit clean_up([&] {
    std::remove(fresh.c_str());
    for (const char* suffix : kLogs) std::remove((fresh + suffix).c_str());
  });
  CreateSqliteFile(fresh);
  Salvage(name, fresh);
  if (finish) finish(fresh);

  CopyPermissions(name, fresh);
  CopyWithLogs(name, UnusedCopyName(name + "-damaged"));
  RemoveLogs(name);
  RenameFile(fresh, name);
}

}  // namespace qv::db
