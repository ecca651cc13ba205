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
bool IsSound(const std::string& file) {
  try {
    Session session(file, SQLITE_OPEN_READWRITE);
    session.LockExclusively();
    return session.connection().Ask("PRAGMA integrity_check(1)") == Value("ok");
  } catch (const Error& error) {
    if (error.number() != kCorrupted && error.number() != kSyntaxError) throw;
    return false;
  }
}

void RemoveLogs(const std::string& file) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) std::remove((file + suffix).c_str());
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
  const auto discard = [&] {
    std::remove(fresh.c_str());
    RemoveLogs(fresh);
  };
  discard();
  const ScopeExit clean_up(discard);
  CreateSqliteFile(fresh);
  Salvage(name, fresh);
  if (finish) finish(fresh);

  CopyPermissions(name, fresh);
  CopyFile(name, UnusedCopyName(name + "-damaged"));
  RemoveLogs(name);
  RenameFile(fresh, name);
}

}  // namespace qv::db
