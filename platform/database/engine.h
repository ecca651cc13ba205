// The database engine: it opens the databases of every driver and spans them with transactions.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/connect_string.h"
#include "platform/database/database.h"
#include "platform/system/path.h"

namespace qv::db {

struct Login {
  std::string user;
  std::string password;
};

struct OpenRequest {
  std::string name;     // a file, a directory or a data source, as the driver has it
  std::string connect;  // empty for the engine's own format, else "DBASE III;", "ODBC;DSN=X", ...
  bool exclusive = false;
  bool read_only = false;
  Login login;  // the engine fills in its default
};

// Must outlive the databases that it opened.
class Engine {
 public:
  // The profile whose "Installable ISAMs" section names the drivers. Without one all are there.
  void SetSettingsFile(Path profile) { settings_file_ = std::move(profile); }
  // For data sources whose connect string has no login of its own.
  void SetDefaultLogin(Login login) { login_ = std::move(login); }

  // Opening changes and creates nothing. One database is one object, however its name is spelt, so
  // that it never waits for its own locks; it closes with its last owner.
  std::shared_ptr<Database> OpenDatabase(const OpenRequest& request);

  // These three are for the engine's own format, and the last two for a closed file. The
  // locale makes no difference: text compares alike in all.
  std::shared_ptr<Database> CreateDatabase(const Path& file, std::string_view locale = {});
  void CompactDatabase(const Path& file, const Path& new_file);
  // Keeps every record that can still be read. `finish`, when given, completes what was saved
  // before it replaces the file, or completes a sound file in place. A failure, there or here,
  // leaves the file as it was.
  void RepairDatabase(const Path& file, const std::function<void(const Path&)>& finish = {});

  // A transaction covers every database that is open or is opened before it ends. A commit that
  // fails rolls back what it had not yet committed, and the transaction is over.
  void BeginTrans();
  // With `last`, every other database is committed and made durable before that one is, and then
  // `others_done` is told, so that a caller knows what lasts when only that one fails.
  void CommitTrans(const Database* last = nullptr, const std::function<void()>& others_done = {});
  void Rollback();
  int transaction_depth() const { return depth_; }

  // Lets go of the read locks that no cursor needs.
  void FreeLocks();

 private:
  struct Opened {
    OpenRequest request;
    std::weak_ptr<Database> database;
    std::shared_ptr<Database> in_transaction;  // keeps it open until the transaction ends
  };

  std::shared_ptr<Database> FindOpen(const OpenRequest& request) const;
  std::vector<std::shared_ptr<Database>> EndLevel();

  Path settings_file_;
  Login login_;
  std::vector<Opened> opened_;
  int depth_ = 0;
};

// Rolls back at the end of the scope unless it was committed.
class [[nodiscard]] Transaction {
 public:
  explicit Transaction(Engine& engine);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  Engine* engine_;
};

}  // namespace qv::db
