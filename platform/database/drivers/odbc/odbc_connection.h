// A connection to an ODBC data source and its transactions, with failures as the engine's errors.

#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/connect_string.h"
#include "platform/database/table.h"

namespace qv::db {

class OdbcHandle {
 public:
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle() { SQLFreeHandle(type_, handle_); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLSMALLINT type() const { return type_; }
  SQLHANDLE get() const { return handle_; }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = nullptr;
};

class OdbcConnection {
 public:
  // A refused login is kLoginRefused. No error's text holds a password of the items.
  OdbcConnection(const std::vector<ConnectItem>& items, bool read_only);
  ~OdbcConnection();

  SQLHDBC handle() const { return connection_.get(); }
  std::string Quote(std::string_view name) const;
  // Whether texts travel as UTF-16. A driver that has no such type passes UTF-8 through.
  bool is_wide() const { return is_wide_; }

  // Those that are open on it. Each enters and removes itself.
  std::vector<Table*>& cursors() { return cursors_; }

  void Run(const std::string& statement);

  // As in a Database: a level reaches the server only with its first write.
  void Begin() { ++depth_; }
  void Commit();
  void Rollback();
  void BeforeWrite();

  // Runs a statement that answers how many records it wrote. When it is refused, the transaction
  // goes on. It may be run again later, so it must own all that it needs.
  using RecordWrite = std::function<int64_t()>;
  int64_t WriteRecords(RecordWrite write);

  // Throws the handle's diagnostics unless the result tells of success.
  void Check(SQLRETURN result, const OdbcHandle& source);

 private:
  void StartLevels();
  void EndBatch();
  void RepeatBatch();
  void SetAutoCommit(bool on);
  void RequireTransactionIntact() const;
  void RequireConnectionAlive();

  OdbcHandle environment_{SQL_HANDLE_ENV, nullptr};
  OdbcHandle connection_;
  bool read_only_;
  std::vector<Table*> cursors_;
  std::vector<std::string> passwords_;
  std::string quote_mark_;
  bool is_wide_ = false;
  bool failure_aborts_transaction_ = false;
  std::optional<std::vector<RecordWrite>> batch_;  // the writes since the savepoint "batch"
  int depth_ = 0;
  int started_ = 0;
  bool transaction_lost_ = false;
};

// The text as the calls of ODBC take it. They do not change it.
inline SQLCHAR* OdbcText(const std::string& text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

}  // namespace qv::db
