// An open database of any driver: a file of tables, a directory of them, or a server.

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/table.h"
#include "platform/database/table_def.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv::db {

class Engine;

// One statement in the engine's dialect: [name], ucase(), #date#, Like with * and ?, text in single
// or double quotes, true and false, IN 'file'. Each "?" takes the next parameter. Text compares
// without regard to case, unless the left side is written exact([name]).
struct Sql {
  std::string text;
  std::vector<Value> parameters;
};

// A name as it is written in a statement, whatever characters it holds.
std::string QuoteName(std::string_view name);

// Fills a table that is being built.
using TableFiller = std::function<void(Table& fresh)>;

// Table names are found without regard to case, and carry no file extension.
class Database {
 public:
  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Always as things are now: there is no list to refresh.
  virtual std::vector<std::string> TableNames() = 0;
  std::optional<std::string> FindTable(std::string_view table);  // as the database spells it
  bool HasTable(std::string_view table) { return FindTable(table).has_value(); }
  virtual TableDef Describe(std::string_view table) = 0;
  // A stamp that changes when the table's structure does; none where the driver cannot tell.
  virtual std::optional<DateTime> LastUpdated(std::string_view table) = 0;

  virtual std::unique_ptr<Table> OpenTable(std::string_view table) = 0;
  // One select. Over plain fields of one table, the record set can be edited.
  virtual std::unique_ptr<Table> OpenRecordset(const Sql& select) = 0;
  // One insert, update or delete. Answers the number of records it touched.
  virtual int64_t Execute(const Sql& action) = 0;

  // Creates the table, in place of any of that name, with the records that `fill` adds. All or
  // nothing: `fill` can still read the old table, which a failure leaves as it was.
  virtual void ReplaceTable(const TableDef& def, const TableFiller& fill) = 0;
  void CreateTable(const TableDef& def);  // throws kTableExists
  virtual void DeleteTable(std::string_view table) = 0;
  // Deletes every record and keeps all else, also what a TableDef cannot say.
  virtual void EmptyTable(std::string_view table) = 0;

  // Makes what was committed survive a loss of power.
  virtual void Sync() = 0;
  // Makes the database's own file hold every commit, with nothing left in a log beside it that a
  // copy of the file alone would miss. Throws when it cannot.
  virtual void CopyLogBack() { Sync(); }

  // A file of the database that has been written to since it was opened, and that another program
  // has since deleted or put another file in the place of. None for a server.
  virtual std::optional<std::string> MovedFile() { return std::nullopt; }

  // The engine that opened it.
  Engine& engine() const { return *engine_; }

 protected:
  Database() = default;

 private:
  friend class Engine;

  // Transactions nest. Outside one, every write commits itself. A database that is not written to
  // takes no lock for a transaction. A Commit that throws is followed by a Rollback.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual void FreeLocks() {}
  // Between the commits of a run, where Sync would do more than make the records durable.
  virtual void SyncRecords() { Sync(); }

  Engine* engine_ = nullptr;
};

// A stamp for the databases that keep no time of a change, and that any client may alter: a digest
// of the definition in the form of a date.
DateTime StructureStamp(const TableDef& def);

// One change to a table's fields. An empty old name adds a field, an empty new name drops one.
struct FieldChange {
  std::string OldName;
  std::string NewName;
  int Size = 0;
  FieldType Type = FieldType::kNone;
  int Attributes = 0;
};

// Stores one old value in its changed field. The default is Table::Set, which refuses a misfit.
using ValueMover = std::function<void(Table& fresh, int field, const Value& old_value)>;

// Rebuilds a table with its records and indexes, all or nothing.
void AlterTable(Database& database, std::string_view table, const std::vector<FieldChange>& changes,
                const ValueMover& move = {}, const std::function<void()>& after_each_record = {});

}  // namespace qv::db
