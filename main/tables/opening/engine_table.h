// A table, or the result of a query, in a database of any of the engine's drivers.

#pragma once

#include <memory>

#include "main/tables/table/transfer_table.h"
#include "platform/database/database.h"
#include "platform/database/table.h"

namespace qv {

// It opens on its first record.
class EngineTable final : public TransferTable {
 public:
  EngineTable(TableDescription description, std::shared_ptr<db::Database> database);

  // Goes over to the records that the description's WhereClause and OrderBy select. `select` is
  // their query, over all fields.
  void Requery(TableDescription description, const db::Sql& select);

  bool HasCurrentRecord() const override { return cursor_ && cursor_->HasRecord(); }
  std::span<const db::UnreadValue> unread() const override {
    if (!cursor_) return {};
    return cursor_->unread();
  }
  const Value& dvFv(int field) const override;
  int64_t dvRecordCount() override;
  int64_t DeletedCount() override;

  bool IsRecordset() const override { return is_recordset_; }
  void SetIndex(std::string_view name) override;
  bool Seek(std::span<const Value> keys) override;

  std::optional<Alteration> dvfvSet(int field, const Value& value) override;
  std::optional<Alteration> dvfvLend(int field, const Value& value) override;
  bool updatable() const override { return cursor_ && cursor_->updatable(); }
  void DeleteRecord() override;
  std::optional<std::string> MovedFile() const override { return database_->MovedFile(); }

 private:
  EngineTable(TableDescription& description, std::shared_ptr<db::Database>& database,
              std::unique_ptr<db::Table> cursor);

  void Rewind() override { rewound_ = true; }
  bool dvReadRecord() override;
  void StartRecord(RecordState state) override;
  void StoreRecord() override { cursor_->Update(); }
  void DropRecord() override { cursor_->CancelUpdate(); }
  void CloseFile() override;

  // Stores the value, and tells what storing it has changed of it, for the log.
  enum class Keeping { kCopy, kInPlace };
  std::optional<Alteration> Store(int field, const Value& value, Keeping keeping);

  // For a call that moves the cursor or writes through it.
  db::Table& UseCursor();

  std::shared_ptr<db::Database> database_;
  std::unique_ptr<db::Table> cursor_;
  bool is_recordset_;
  bool rewound_ = false;
  bool just_opened_ = true;  // so the first walk need not run its query a second time
};

}  // namespace qv
