// The cursor over a table of a directory, whatever its format.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/drivers/directory/directory_database.h"
#include "platform/database/drivers/directory/table_store.h"
#include "platform/database/table.h"

namespace qv::db {

class StoreCursor final : public Table {
 public:
  StoreCursor(DirectoryDatabase& database, std::shared_ptr<TableStore> store);
  ~StoreCursor() override;

  bool updatable() const override { return !database_.read_only(); }
  int64_t RecordCount() override { return store_->RecordCount(); }
  int64_t DeletedCount() override { return store_->DeletedCount(); }
  bool CanHold(std::string_view text) const override { return store_->code_page().CanEncode(text); }
  std::optional<int> FixedDecimals(int field) const override {
    return store_->FixedDecimals(field);
  }

  std::span<const UnreadValue> unread() const override {
    if (!HasRecord()) return {};
    return unread_;
  }

  bool MoveFirst() override;
  bool MoveNext() override;
  bool MoveToRow(int64_t row) override;

  void SetIndex(std::string_view name) override;
  bool Seek(std::span<const Value> keys) override;
  Bookmark bookmark() const override;
  bool MoveTo(Bookmark bookmark) override;

 private:
  void CheckFits(int field, const Value& stored) const override;
  bool ChecksTexts(int field) const override { return store_->ChecksTexts(field); }
  void InsertInPlace(std::span<const Value* const> values,
                     const std::vector<bool>& assigned) override;
  void ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned) override;
  void EraseRecord() override;

  void BeginWalk();
  void ResumeWalk();
  std::optional<RecordId> Step();
  bool Load(RecordId id);
  bool JumpTo(std::optional<KeyIndex::Entry> entry);

  DirectoryDatabase& database_;
  std::shared_ptr<TableStore> store_;
  std::string index_;
  RecordId current_ = 0;
  std::vector<UnreadValue> unread_;   // of the current record
  std::vector<const Value*> edited_;  // where the values of an edited record lie, kept for reuse

  // A walk is settled when it begins: the ids of `order_`, or else all ids, below `limit_`.
  std::optional<std::vector<RecordId>> order_;
  RecordId limit_ = 0;
  size_t next_ = 0;
  // After a jump, where the walk goes on is worked out only if it does: most jumps are look-ups.
  bool jumped_ = false;
  std::string jumped_to_key_;
};

}  // namespace qv::db
