// SQLite's connections and prepared statements, with its failures as the engine's errors.

#pragma once

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/table_def.h"
#include "platform/system/value.h"

namespace qv::db {

// The statements of one connection that are done with, kept prepared for the next of the same
// text: preparing one costs more than most of the lookups that it makes. Each is reset and holds no
// bindings, so that none holds a lock or points at a value; SQLite prepares one again by itself
// where the schema has changed since. Shared with the statements, which may outlive the
// connection, and then are finalized as they go.
class KeptStatements {
 public:
  KeptStatements() = default;
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;
  ~KeptStatements() { Close(); }

  // Null where none of this text is kept.
  sqlite3_stmt* Take(std::string_view text);
  void Keep(sqlite3_stmt* statement);
  // Before the connection closes.
  void Close();

 private:
  static constexpr size_t kMostKept = 48;

  std::vector<sqlite3_stmt*> kept_;  // the one kept last at the end
  bool closed_ = false;
};

class Connection {
 public:
  // `file` is a name of the operating system's, or a URI where the flags say so.
  Connection(const std::string& file, int open_flags);
  ~Connection() { kept_->Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return handle_.get(); }

  // For statements of our own making.
  void Run(const std::string& statements);
  // The first value of the first row; empty when there is none.
  Value Ask(std::string_view select, const std::vector<Value>& parameters = {});

  // Throws unless the result code tells of success.
  void Check(int result) {
    if (result != SQLITE_OK) Fail(result);
  }
  [[noreturn]] void Fail(int result);

  // A statement of this text, as new: kept from before, or prepared now.
  sqlite3_stmt* Prepare(std::string_view text);
  const std::shared_ptr<KeptStatements>& kept() const { return kept_; }

  // Runs the body of a callback. What it throws cannot pass through SQLite, so it is kept and
  // thrown by the call that fails because of it.
  template <class Body>
  int Guard(const Body& body) noexcept {
    try {
      body();
      return SQLITE_OK;
    } catch (...) {
      thrown_ = std::current_exception();
      return SQLITE_ERROR;
    }
  }

 private:
  std::string file_;
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> handle_{nullptr, sqlite3_close_v2};
  std::exception_ptr thrown_;
  std::shared_ptr<KeptStatements> kept_ = std::make_shared<KeptStatements>();
};

// Parameters and columns count from 0.
class Statement {
 public:
  Statement() = default;
  Statement(Connection& connection, std::string_view text,
            const std::vector<Value>& parameters = {});

  explicit operator bool() const { return handle_ != nullptr; }
  sqlite3_stmt* handle() const { return handle_.get(); }

  // Text is not copied: the value must stay as it is until the statement is reset.
  void Bind(int parameter, const Value& value);
  void Bind(int first_parameter, std::span<const Value> values);

  // False after the last row. Then, and after a failure, the statement is reset.
  bool Step();
  void Reset() { sqlite3_reset(handle()); }
  bool IsUnderWay() const { return sqlite3_stmt_busy(handle()) != 0; }

  void Read(int column, Value& value, FieldType type = FieldType::kNone) const;
  Value Get(int column) const;
  std::string Text(int column) const { return Get(column).ToText(); }
  int64_t Integer(int column) const { return sqlite3_column_int64(handle(), column); }

 private:
  // Gives a statement back to be kept, or finalizes one that no connection keeps.
  struct GiveBack {
    void operator()(sqlite3_stmt* statement) const {
      if (kept) {
        kept->Keep(statement);
      } else {
        sqlite3_finalize(statement);
      }
    }
    std::shared_ptr<KeptStatements> kept;
  };

  Connection* connection_ = nullptr;
  std::unique_ptr<sqlite3_stmt, GiveBack> handle_;
  std::vector<Value> kept_;         // the parameters given to the constructor
  std::vector<std::string> dates_;  // by parameter: the text of a date that is bound
};

}  // namespace qv::db
