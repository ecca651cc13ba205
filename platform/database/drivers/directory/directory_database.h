// A database that is a directory, in which each table is a file with some others beside it.

#pragma once

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/table_store.h"
#include "platform/database/drivers/file_database.h"
#include "platform/system/path.h"

namespace qv::db {

// What a driver for such directories supplies.
class TableFormat {
 public:
  virtual ~TableFormat() = default;

  virtual std::string_view extension() const = 0;
  virtual std::shared_ptr<TableStore> Open(const std::string& file) const = 0;
  // Makes an empty table. It is alone in its directory until it is moved to `destination`, where
  // the table that it replaces may lie.
  virtual void Create(const std::string& file, const TableDef& def,
                      const std::string& destination) const = 0;
  // The other files that go when the table does, whether or not they exist or can be read.
  virtual std::vector<std::string> Companions(const std::string& file) const = 0;
};

// Transactions cover records. Creating, replacing and deleting a table take effect at once.
class DirectoryDatabase final : public FileDatabase {
 public:
  // Throws kInvalidPath when there is no such directory.
  DirectoryDatabase(const Path& directory, std::shared_ptr<const TableFormat> format,
                    bool read_only);
  ~DirectoryDatabase() override;

  std::vector<std::string> TableNames() override;
  TableDef Describe(std::string_view table) override { return Open(table)->def(); }
  std::optional<DateTime> LastUpdated(std::string_view table) override;
  std::unique_ptr<Table> OpenTable(std::string_view table) override;
  void ReplaceTable(const TableDef& def, const TableFiller& fill) override;
  void DeleteTable(std::string_view table) override;
  void EmptyTable(std::string_view table) override;
  // Also rebuilds the index files of the tables that were written, and throws if that fails, or if
  // it failed since the last Sync though a later attempt succeeded: after a sync that failed, the
  // disk may have dropped what it could not write, whatever it says later.
  void Sync() override;
  std::optional<std::string> MovedFile() override;

 private:
  friend class StoreCursor;

  void Begin() override { ++depth_; }
  void Commit() override;
  void Rollback() override;
  void SyncRecords() override;

  bool read_only() const { return read_only_; }
  void CheckWritable() const;
  std::string FileOf(std::string_view table) const;
  std::string ExistingFileOf(std::string_view table) const;
  std::vector<std::string> FilesOfTable(const std::string& file) const;
  std::shared_ptr<TableStore> Open(std::string_view table);
  bool HasLeftovers(const std::string& file) const;
  std::shared_ptr<TableStore> PutInOrder(const std::string& file,
                                         std::shared_ptr<TableStore> store);
  File LockUnlessWriting(const std::string& file);
  void Retire(const std::string& file);
  void FinishIdleTables() noexcept;

  // Runs one write, in a transaction of its own when there is none.
  template <class Write>
  void Change(TableStore& store, Write write) {
    CheckWritable();
    if (depth_ > 0) {
      store.Join(depth_);
      return write();
    }
    store.Join(1);
    try {
      write();
      store.Commit();
    } catch (...) {
      store.Rollback();
      throw;
    }
  }

  std::string directory_;
  std::shared_ptr<const TableFormat> format_;
  bool read_only_;
  int depth_ = 0;
  std::map<std::string, std::shared_ptr<TableStore>> stores_;  // by file
  std::exception_ptr unreported_failure_;  // the first that FinishIdleTables kept for Sync
};

}  // namespace qv::db
