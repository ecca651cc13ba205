/*
 * Shows chosen fields of chosen records by keeping a list of bookmarks and reading the records
 * behind them from the table when the cursor arrives. Walks go through Visit and MoveTo, which
 * copy the table's values into this record set's own record. Changes go the other way, through
 * Store, with the field positions translated. Adding or deleting a record only marks the list as
 * stale; Refresh makes the new one when MoveFirst or MoveToRow next needs it.
 */
#include "platform/database/selection.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/database/errors.h"

namespace qv::db {
namespace {

class Selection final : public Table {
 public:
  Selection(TableDef def, std::unique_ptr<Table> table, BookmarkLister list)
      : Table(std::move(def)), table_(std::move(table)), list_(std::move(list)) {
    // The parameter def has been moved from by now, so the fields come from the base class.
    for (const FieldDef& field : this->def().fields) {
      positions_.push_back(table_->def().FieldPosition(field.name));
    }
    MoveFirst();
  }

  bool updatable() const override { return table_->updatable(); }
  // The fresh list is counted and dropped, so counting does not change the rows under a walk in
  // progress.
  int64_t RecordCount() override { return stale_ ? list_(*table_).size() : bookmarks_.size(); }
  int64_t DeletedCount() override { return table_->DeletedCount(); }

  bool MoveFirst() override {
    Refresh();
    next_row_ = 0;
    return MoveNext();
  }

  bool MoveNext() override {
    while (next_row_ < bookmarks_.size()) {
      if (Visit(next_row_)) return true;
    }
    return Arrive(false);
  }

  bool MoveToRow(int64_t row) override {
    // A record that is gone makes the list stale, so the second attempt looks for the row in a new
    // list.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Refresh();
      if (row < 0 || row >= bookmarks_.size()) break;
      if (Visit(row)) return true;
      stale_ = true;
    }
    next_row_ = bookmarks_.size();
    return Arrive(false);
  }

  Bookmark bookmark() const override { return current_; }

  bool MoveTo(Bookmark bookmark) override {
    if (!table_->MoveTo(bookmark)) return Arrive(false);
    current_ = bookmark;
    for (size_t i = 0; i < positions_.size(); ++i) record()[i] = table_->Get(positions_[i]);
    unread_.clear();
    for (const UnreadValue& value : table_->unread()) {
      const auto field = std::ranges::find(positions_, value.field);
      if (field == positions_.end()) continue;
      unread_.push_back({static_cast<int>(field - positions_.begin()), value.bytes});
    }
    return Arrive(true);
  }

  std::span<const UnreadValue> unread() const override {
    // unread_ still holds the entries of the last record when the cursor has moved off the end.
    if (!HasRecord()) return {};
    return unread_;
  }

  bool CanHold(std::string_view text) const override { return table_->CanHold(text); }
  void CheckFits(int field, const Value& stored) const override {
    table_->CheckFits(positions_[field], stored);
  }

 private:
  void InsertRecord(std::span<const Value> values, const std::vector<bool>& assigned) override {
    table_->AddNew();
    Store(values, assigned);
    stale_ = true;
  }

  // The list does not become stale here: an edited record keeps its place even if it no longer
  // fits the filter or the order.
  void ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned) override {
    Current().Edit();
    Store(values, assigned);
  }

  void EraseRecord() override {
    Current().Delete();
    stale_ = true;
  }

  void Refresh() {
    if (stale_) bookmarks_ = list_(*table_);
    stale_ = false;
  }

  bool Visit(int64_t row) {
    Value bookmark;
    bookmarks_.Read(row, {&bookmark, 1});
    const bool found = MoveTo(bookmark.integer());
    // Moves on after a miss too, or MoveNext would try the same deleted record forever.
    next_row_ = row + 1;
    return found;
  }

  Table& Current() {
    // Listing the bookmarks may have left the table's cursor on another record, so it is put back
    // before an edit or a delete.
    if (!table_->MoveTo(current_)) throw RecordDeleted();
    return *table_;
  }

  void Store(std::span<const Value> values, const std::vector<bool>& assigned) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (assigned[i]) table_->Set(positions_[i], values[i]);
    }
    table_->Update();
  }

  std::unique_ptr<Table> table_;
  BookmarkLister list_;
  std::vector<int> positions_;  // of our fields in the table
  std::vector<UnreadValue> unread_;
  RowSpool bookmarks_;
  bool stale_ = true;
  int64_t next_row_ = 0;
  Bookmark current_ = 0;
};

}  // namespace

std::unique_ptr<Table> Select(std::unique_ptr<Table> table, const PlainSelect& select,
                              BookmarkLister list) {
  if (select.fields.empty() && !select.filtered && !select.ordered) return table;

  // A reference into the table, so the new definition must be complete before the table is handed
  // on.
  const TableDef& whole = table->def();
  TableDef def{.name = whole.name};
  for (const std::string& field : select.fields) {
    def.fields.push_back(whole.fields[whole.FieldPosition(field)]);
  }
  if (select.fields.empty()) def.fields = whole.fields;
  return std::make_unique<Selection>(std::move(def), std::move(table), std::move(list));
}

}  // namespace qv::db
