/*
 * Keeps track of the open databases and spans transactions over all of them. OpenDatabase shares a
 * connection that is already open for the same request; otherwise it has a driver open one and
 * brings it to the current transaction depth. The list holds databases weakly, so that they close
 * when their users let go, but strongly while a transaction covers them. BeginTrans adds a level,
 * and CommitTrans or Rollback takes it away through EndLevel before finishing it in each database.
 */
#include "platform/database/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "platform/database/drivers/drivers.h"
#include "platform/database/errors.h"
#include "platform/database/sqlite/repair.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

using Databases = std::vector<std::shared_ptr<Database>>;

// An entry that begins with ";" is commented out.
bool IsInstalled(const Driver& driver, const Path& settings_file) {
  // Drivers without a key need no entry, and without a settings file every driver counts as
  // installed.
  if (driver.kind->isam_key.empty() || settings_file.empty()) return true;
  const std::string entry = Profile(settings_file).Get("Installable ISAMs", driver.kind->isam_key);
  return !entry.empty() && !entry.starts_with(';');
}

bool IsSameDatabase(const OpenRequest& a, const OpenRequest& b) {
  const Driver* driver = FindDriver(a.connect);
  if (driver != FindDriver(b.connect) || a.read_only != b.read_only) return false;
  // A server is identified by its name and its whole connect string, a file only by the file that
  // its name leads to.
  if (driver->kind->is_server())
    return EqualsNoCase(a.name, b.name) && EqualsNoCase(a.connect, b.connect);
  return IsSameFile(a.name, b.name);
}

// Rolls every one back whatever happens to the others, and answers the first failure.
std::exception_ptr RollBackAll(const Databases& databases, void (Database::*rollback)()) {
  std::exception_ptr failure;
  for (const auto& database : databases) {
    try {
      std::invoke(rollback, *database);
    } catch (const Error&) {
      if (!failure) failure = std::current_exception();
    }
  }
  return failure;
}

}  // namespace

std::shared_ptr<Database> Engine::OpenDatabase(const OpenRequest& request) {
  const Driver* driver = FindDriver(request.connect);
  if (!driver || !IsInstalled(*driver, settings_file_)) {
    throw Error(kDriverNotInstalled, fmt::format("Couldn't find installable ISAM for '{}'.",
                                                 MaskPasswords(request.connect)));
  }
  if (std::shared_ptr<Database> open = FindOpen(request)) return open;

  OpenRequest complete = request;
  // The engine's login fills in only when the request has neither a user nor a password.
  if (complete.login.user.empty() && complete.login.password.empty()) complete.login = login_;
  std::shared_ptr<Database> database = driver->open(complete);
  database->engine_ = this;
  // A database that is opened two levels deep begins twice, so that later commits and rollbacks
  // find a matching level in it.
  for (int level = 0; level < depth_; ++level) database->Begin();

  std::erase_if(opened_, [](const Opened& each) { return each.database.expired(); });
  // The located name is what CreateDatabase compares with. Servers keep theirs, which is no path.
  if (!driver->kind->is_server()) complete.name = Locate(request.name);
  opened_.push_back({std::move(complete), database, depth_ > 0 ? database : nullptr});
  return database;
}

std::shared_ptr<Database> Engine::CreateDatabase(const Path& file, std::string_view /*locale*/) {
  CreateSqliteFile(file);
  // A database of that name that is still open has lost its file.
  for (Opened& each : opened_) {
    // Without its name, the old connection is not taken for the new file when OpenDatabase looks
    // for one to share.
    if (each.request.name == Locate(file)) each.request.name.clear();
  }
  return OpenDatabase({.name = file.text()});
}

void Engine::CompactDatabase(const Path& file, const Path& new_file) {
  CompactSqliteFile(file, new_file);
}

void Engine::RepairDatabase(const Path& file, const std::function<void(const Path&)>& finish) {
  // Both modes are asked for, because FindOpen tells read-only connections from the others.
  if (FindOpen({.name = file.text()}) || FindOpen({.name = file.text(), .read_only = true})) {
    throw Error(kLockedHere, fmt::format("'{}' is still open.", file.text()));
  }
  RepairSqliteFile(file, finish);
}

void Engine::BeginTrans() {
  for (Opened& each : opened_) {
    // The strong reference keeps the database alive until the outermost level ends, even if its
    // users drop it.
    each.in_transaction = each.database.lock();
    if (each.in_transaction) each.in_transaction->Begin();
  }
  ++depth_;
}

void Engine::CommitTrans(const Database* last, const std::function<void()>& others_done) {
  Databases pending = EndLevel();
  // Moves `last` to the end and keeps the order of the others: A, B and C with A as the last are
  // committed as B, C, A.
  std::ranges::stable_partition(pending, [&](const auto& each) { return each.get() != last; });
  try {
    while (!pending.empty()) {
      const std::shared_ptr<Database> database = pending.front();
      // Runs when all others are committed and `last` is not. If it throws an Error, `last` is
      // still pending and is rolled back.
      if (database.get() == last && others_done) others_done();
      database->Commit();
      // A database leaves the list only after its commit, so one whose commit failed is rolled
      // back with those not yet reached. Those committed before it stay committed.
      pending.erase(pending.begin());
      if (last && database.get() != last && depth_ == 0) database->SyncRecords();
    }
  } catch (const Error&) {
    RollBackAll(pending, &Database::Rollback);
    throw;
  }
}

void Engine::Rollback() {
  if (const auto failure = RollBackAll(EndLevel(), &Database::Rollback)) {
    std::rethrow_exception(failure);
  }
}

void Engine::FreeLocks() {
  for (const Opened& each : opened_) {
    if (const auto database = each.database.lock()) database->FreeLocks();
  }
}

std::shared_ptr<Database> Engine::FindOpen(const OpenRequest& request) const {
  for (const Opened& each : opened_) {
    const std::shared_ptr<Database> database = each.database.lock();
    if (database && IsSameDatabase(each.request, request)) return database;
  }
  return nullptr;
}

// The databases that the innermost transaction covers, for the caller to finish it in.
Databases Engine::EndLevel() {
  if (depth_ == 0) throw Error(kNoTransaction, "Commit or Rollback without BeginTrans.");
  --depth_;
  Databases covered;
  for (Opened& each : opened_) {
    if (each.in_transaction) covered.push_back(each.in_transaction);
    // An inner level leaves the references in place for the levels around it. At the outermost one
    // only the returned list keeps the databases alive.
    if (depth_ == 0) each.in_transaction.reset();
  }
  return covered;
}

Transaction::Transaction(Engine& engine) : engine_(&engine) { engine.BeginTrans(); }

Transaction::~Transaction() {
  try {
    if (engine_) engine_->Rollback();
  } catch (const Error&) {
    // What was not committed is lost either way, and the failure that led here says why.
  }
}

// The engine is let go of first, so the destructor does not roll back another level even when the
// commit throws. A second call would find no engine, so Commit may be called only once.
void Transaction::Commit() { std::exchange(engine_, nullptr)->CommitTrans(); }

}  // namespace qv::db
