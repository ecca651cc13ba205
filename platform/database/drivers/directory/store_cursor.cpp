/*
 * Moves over the records of one shared TableStore, in the store's own order or in that of an
 * index, and passes edits to the store through the database's Change. A walk is BeginWalk followed
 * by calls of Step, whose ids go to Load until one has a record. A jump by key or bookmark loads
 * its record at once and sets `jumped_`; the next MoveNext then lets ResumeWalk work out where to
 * go on. Step relies on that having happened first.
 */
#include "platform/database/drivers/directory/store_cursor.h"

#include <algorithm>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/error.h"

namespace qv::db {

StoreCursor::StoreCursor(DirectoryDatabase& database, std::shared_ptr<TableStore> store)
    : Table(store->def()), database_(database), store_(std::move(store)) {
  MoveFirst();
}

StoreCursor::~StoreCursor() {
  // The cursor gives up its share first, so that it does not itself keep the table in use when the
  // database looks for idle ones.
  store_.reset();
  database_.FinishIdleTables();
}

bool StoreCursor::MoveFirst() {
  if (!index_.empty()) return JumpTo(store_->Keys(index_).Find({}));
  BeginWalk();
  return MoveNext();
}

bool StoreCursor::MoveNext() {
  if (jumped_) ResumeWalk();
  while (true) {
    const std::optional<RecordId> id = Step();
    if (!id) return Arrive(false);
    if (Load(*id)) return true;
  }
}

bool StoreCursor::MoveToRow(int64_t row) {
  if (!index_.empty() || row < 0) return Table::MoveToRow(row);
  BeginWalk();
  // With no gaps among the ids, the row number is the position in the walk.
  if (store_->RecordCount() == limit_) {
    next_ = row;
  } else {
    // Only existing records count. With id 1 deleted, row 2 passes ids 0, 1 and 2, and MoveNext
    // then loads id 3.
    while (row > 0) {
      const std::optional<RecordId> id = Step();
      if (!id) break;
      row -= store_->Exists(*id);
    }
  }
  return MoveNext();
}

void StoreCursor::SetIndex(std::string_view name) {
  std::string index(name);
  // An unknown name throws here, while the cursor still has its old index.
  if (!index.empty()) store_->Keys(index);
  index_ = std::move(index);
  MoveFirst();
}

bool StoreCursor::Seek(std::span<const Value> keys) {
  if (index_.empty()) throw NoCurrentIndex(def().name);
  const std::string prefix = store_->KeyPrefix(index_, keys);
  // A missing value matches no record. The test follows KeyPrefix, so a wrong number of keys
  // throws even then.
  if (std::ranges::any_of(keys, &Value::IsMissing)) return JumpTo(std::nullopt);
  return JumpTo(store_->Keys(index_).Find(prefix));
}

Bookmark StoreCursor::bookmark() const {
  if (!HasRecord()) throw Error(kNoCurrentRecord, "No current record.");
  return current_;
}

bool StoreCursor::MoveTo(Bookmark bookmark) {
  const auto id = static_cast<RecordId>(bookmark);
  if (id != bookmark || !store_->Exists(id)) return Arrive(false);
  if (!index_.empty()) return JumpTo({{store_->KeyOf(index_, id), id}});
  // JumpTo would empty `order_`, which ResumeWalk still needs to find this record's place.
  jumped_ = true;
  return Load(id);
}

void StoreCursor::CheckFits(int field, const Value& stored) const {
  if (!stored.IsMissing()) store_->CheckFits(field, stored);
}

void StoreCursor::InsertInPlace(std::span<const Value* const> values,
                                const std::vector<bool>& assigned) {
  database_.Change(*store_, [&] { store_->Write(std::nullopt, values, assigned); });
}

void StoreCursor::ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned) {
  edited_.clear();
  for (const Value& value : values) edited_.push_back(&value);
  database_.Change(*store_, [&] { store_->Write(current_, edited_, assigned); });
}

void StoreCursor::EraseRecord() {
  database_.Change(*store_, [&] { store_->Erase(current_); });
}

void StoreCursor::BeginWalk() {
  order_ = store_->Order();
  limit_ = store_->id_limit();
  next_ = 0;
  jumped_ = false;
}

void StoreCursor::ResumeWalk() {
  if (!index_.empty()) {
    order_.emplace();
    next_ = 0;
    // The start is the key at the time of the jump, so the walk keeps its place even if the record
    // has since been changed or erased.
    store_->Keys(index_).Visit({jumped_to_key_, current_}, [this](const KeyIndex::Entry& entry) {
      if (entry.record != current_ && entry.record < limit_) order_->push_back(entry.record);
      return true;
    });
  } else if (order_) {
    // An id that is not in the list gives its size plus one, where Step ends the walk.
    next_ = std::ranges::find(*order_, current_) - order_->begin() + 1;
  } else {
    next_ = current_ + size_t{1};
  }
  jumped_ = false;
}

std::optional<RecordId> StoreCursor::Step() {
  if (next_ >= (order_ ? order_->size() : limit_)) return std::nullopt;
  return order_ ? (*order_)[next_++] : static_cast<RecordId>(next_++);
}

bool StoreCursor::Load(RecordId id) {
  Arrive(false);  // a damaged record throws, and half of it must not pass for a record
  current_ = id;
  return Arrive(store_->Read(id, record(), &unread_));
}

bool StoreCursor::JumpTo(std::optional<KeyIndex::Entry> entry) {
  // After a failed jump the empty list makes MoveNext report the end.
  order_.emplace();
  jumped_ = entry.has_value();
  if (!entry) return Arrive(false);
  limit_ = store_->id_limit();
  jumped_to_key_ = entry->key;
  return Load(entry->record);
}

}  // namespace qv::db
