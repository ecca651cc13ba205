/*
 * Wraps SQLite's handles so that the engine sees its own values and errors. A Statement gets its
 * handle from Connection::Prepare, which first looks among the KeptStatements, and its deleter
 * hands the handle back there when the Statement goes. Failing result codes reach Fail, which
 * throws the engine's error that kFailures assigns to them. SQLite is given pointers to bound
 * text, not copies, so a Statement owns its constructor's parameters and the text of its dates.
 */
#include "platform/database/sqlite/connection.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/database/errors.h"
#include "platform/database/sqlite/functions.h"
#include "platform/database/sqlite/seam_vfs.h"
#include "platform/database/sqlite/values.h"
#include "platform/system/error.h"

namespace qv::db {
namespace {

struct Failure {
  int result;               // an extended result code, or a primary one for all its kinds
  std::string_view detail;  // how SQLite's message begins
  int number;
  std::string_view text;  // {0} is the file, {1} SQLite's message
};

// Fail takes the first row that fits, so the order counts: the particular constraints stand before
// SQLITE_CONSTRAINT, and the SQLITE_ERROR row with an empty detail, which fits every message,
// stands last.
constexpr Failure kFailures[] = {
    {SQLITE_CONSTRAINT_PRIMARYKEY, "", kDuplicateKey, "Can't have duplicate key ({1})."},
    {SQLITE_CONSTRAINT_UNIQUE, "", kDuplicateKey, "Can't have duplicate key ({1})."},
    {SQLITE_CONSTRAINT_NOTNULL, "", kNullKey, "A key or required field can't be null ({1})."},
    {SQLITE_CONSTRAINT_DATATYPE, "", kTypeMismatch, "Type mismatch ({1})."},
    {SQLITE_CONSTRAINT, "", kRuleViolated, "A rule of the table refuses the record ({1})."},
    {SQLITE_MISMATCH, "", kTypeMismatch, "Type mismatch."},
    {SQLITE_TOOBIG, "", kFieldTooSmall, "The record is too large for '{0}'."},
    {SQLITE_BUSY, "", kRecordLocked, "'{0}' is currently locked by another user."},
    {SQLITE_LOCKED, "", kLockedHere, "'{0}' is currently locked by another session."},
    {SQLITE_READONLY, "", kReadOnly, "Couldn't update; '{0}' is read-only."},
    {SQLITE_CANTOPEN, "", kCannotOpen, "Couldn't open file '{0}'."},
    {SQLITE_PERM, "", kCannotOpen, "Couldn't open file '{0}'."},
    {SQLITE_FULL, "", kDiskFull, "Disk full while writing '{0}'."},
    {SQLITE_IOERR, "", kDiskError, "Disk or network error on '{0}'."},
    {SQLITE_CORRUPT, "", kCorrupted, "'{0}' is corrupted or isn't a database."},
    {SQLITE_NOTADB, "", kCorrupted, "'{0}' is corrupted or isn't a database."},
    {SQLITE_NOMEM, "", kOutOfMemory, "Out of memory."},
    {SQLITE_ERROR, "unsupported file format", kCorrupted,
     "'{0}' is corrupted or isn't a database."},
    {SQLITE_ERROR, "no such table", kTableNotFound, "Couldn't find a table ({1})."},
    {SQLITE_ERROR, "no such column", kNameNotFound, "Couldn't find a field ({1})."},
    {SQLITE_ERROR, "integer overflow", kOverflow, "Overflow."},
    {SQLITE_ERROR, "", kSyntaxError, "Error in query ({1})."},
};

}  // namespace

Connection::Connection(const std::string& file, int open_flags) : file_(file) {
  // Counting allocations takes a mutex for each. The setting holds only before SQLite's first use.
  [[maybe_unused]] static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  UseSeamVfs();

  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(
      file.c_str(), &opened, open_flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  // Taken over before the check: SQLite usually hands out a handle even when opening fails, which
  // must be closed all the same and from which Fail reads the message.
  handle_.reset(opened);
  Check(result);
  // The views and triggers of a file are not our code.
  sqlite3_db_config(handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  AddDialectFunctions(*this);
}

void Connection::Run(const std::string& statements) {
  Check(sqlite3_exec(handle(), statements.c_str(), nullptr, nullptr, nullptr));
}

Value Connection::Ask(std::string_view select, const std::vector<Value>& parameters) {
  Statement statement(*this, select, parameters);
  return statement.Step() ? statement.Get(0) : Value();
}

void Connection::Fail(int result) {
  // A callback's own exception goes first, since SQLite's message would only say that the callback
  // failed. The exchange empties thrown_, so that a later failure does not throw it again.
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  const std::string_view message = sqlite3_errmsg(handle());
  for (const Failure& failure : kFailures) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10,
    // SQLITE_IOERR, and so finds that row.
    const bool same_code = failure.result == result || failure.result == (result & 0xff);
    if (same_code && message.starts_with(failure.detail)) {
      throw Error(failure.number, fmt::format(fmt::runtime(failure.text), file_, message));
    }
  }
  throw Error(kInvalidOperation, fmt::format("Invalid operation on '{}' ({}).", file_, message));
}

// Takes the statement out of the list, so that two Statements of one text in use at once never
// share a handle: the second does not find it and prepares its own.
sqlite3_stmt* KeptStatements::Take(std::string_view text) {
  const auto same = std::ranges::find_if(kept_, [&](sqlite3_stmt* statement) {
    return std::string_view(sqlite3_sql(statement)) == text;
  });
  if (same == kept_.end()) return nullptr;
  sqlite3_stmt* const taken = *same;
  kept_.erase(same);
  return taken;
}

void KeptStatements::Keep(sqlite3_stmt* statement) {
  if (closed_) {
    sqlite3_finalize(statement);
    return;
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  kept_.push_back(statement);
  // The 49th drops the one at the front, which has gone unused the longest.
  if (kept_.size() > kMostKept) {
    sqlite3_finalize(kept_.front());
    kept_.erase(kept_.begin());
  }
}

void KeptStatements::Close() {
  closed_ = true;
  for (sqlite3_stmt* statement : std::exchange(kept_, {})) sqlite3_finalize(statement);
}

sqlite3_stmt* Connection::Prepare(std::string_view text) {
  if (sqlite3_stmt* kept = kept_->Take(text)) return kept;
  sqlite3_stmt* prepared = nullptr;
  // Compiles only the first statement of the text. A text with none, empty or just a comment,
  // succeeds with a null handle, and the Statement then tests false.
  Check(
      sqlite3_prepare_v2(handle(), text.data(), static_cast<int>(text.size()), &prepared, nullptr));
  return prepared;
}

Statement::Statement(Connection& connection, std::string_view text,
                     const std::vector<Value>& parameters)
    : connection_(&connection),
      handle_(connection.Prepare(text), GiveBack{connection.kept()}),
      kept_(parameters) {
  // Sized once, before anything is bound: growing later would move the strings, and with them the
  // bytes of short ones, while SQLite still points at them.
  dates_.resize(sqlite3_bind_parameter_count(handle()));
  Bind(0, kept_);
}

void Statement::Bind(int parameter, const Value& value) {
  const int slot = parameter + 1;
  const auto bind_text = [&](const std::string& text) {
    // An empty string has a pointer too, so it is bound as an empty text and not as NULL.
    return sqlite3_bind_text64(handle(), slot, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
  };
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return connection_->Check(sqlite3_bind_int64(handle(), slot, value.integer()));
    case Value::Kind::kReal:
      return connection_->Check(sqlite3_bind_double(handle(), slot, value.real()));
    case Value::Kind::kDate:
      dates_[parameter].clear();
      AppendIso(dates_[parameter], value.date());
      return connection_->Check(bind_text(dates_[parameter]));
    case Value::Kind::kText:
      return connection_->Check(bind_text(value.text()));
    case Value::Kind::kBinary:
      return connection_->Check(sqlite3_bind_blob64(handle(), slot, value.text().data(),
                                                    value.text().size(), SQLITE_STATIC));
    default:
      return connection_->Check(sqlite3_bind_null(handle(), slot));
  }
}

void Statement::Bind(int first_parameter, std::span<const Value> values) {
  for (const Value& value : values) Bind(first_parameter++, value);
}

bool Statement::Step() {
  const int result = sqlite3_step(handle());
  if (result == SQLITE_ROW) return true;
  // Ends the run, and with it the locks that it alone held. The reset leaves the failed step's
  // message on the connection, where Fail still finds it. The bindings stay as well, so a further
  // Step starts again at the first row.
  Reset();
  if (result != SQLITE_DONE) connection_->Fail(result);
  return false;
}

void Statement::Read(int column, Value& value, FieldType type) const {
  ReadValue(sqlite3_column_value(handle(), column), type, value);
}

Value Statement::Get(int column) const {
  Value value;
  Read(column, value);
  return value;
}

}  // namespace qv::db
