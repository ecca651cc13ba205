/*
 * Keeps the index keys, the write lock and the transactions of one table, and leaves the layout of
 * records to the virtual methods of a format. Most work goes through the record in hand: Fetch or
 * Blank sets it, Decode and Encode act on it, and Append or Overwrite stores it, so a call that
 * fetches another record in between would spoil a change. A write needs Join first; Commit or
 * Rollback ends a transaction, and Finish ends the writing. Keys live in memory only, are loaded
 * at first use, and can be dropped whenever they may no longer match the records.
 */
#include "platform/database/drivers/directory/table_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/errors.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// These formats do not tell a blank text from none, nor one with blanks at its end from one
// without.
void AppendKeyPart(std::string& key, const Value& value, FieldType type, bool descending) {
  // Each part begins with a byte that puts missing values, '\0', before all others. A text also
  // ends in '\0', so that 'ab ' becomes '\1AB\0' and is no prefix of the key for 'abc'.
  const size_t start = key.size();
  if (value.IsMissing() || (value.IsText() && IsBlank(value.text()))) {
    key += '\0';
  } else if (type == FieldType::kDate) {
    key += '\1' + SortableNumber(value.ToDate().Serial());
  } else if (type == FieldType::kYesNo) {
    Value truth;
    Coerce(value, {.type = type}, truth);
    // Yes sorts before No.
    key += truth.integer() != 0 ? '\1' : '\2';
  } else if (IsNumeric(type)) {
    key += '\1' + SortableNumber(value.ToNumber());
  } else {
    key += '\1' + Upper(TrimRight(value.ToText())) + '\0';
  }
  // Only this part is inverted; the fields before it keep their own direction.
  if (descending) InvertKey(key, start);
}

}  // namespace

TableStore::TableStore(const std::string& file)
    : file_(file), def_{.name = TableNameOf(file)}, journal_(file) {
  // The callback holds `this`, so the store must stay at its address while the journal lives.
  journal_.BeforeFlush([this] { BeforeFlush(); });
}

PagedFile& TableStore::AttachMemos(std::string_view extension) {
  const std::string name = Companion(file_, extension);
  if (!IsFile(name)) throw Damaged(file_, fmt::format("Its memo file '{}' is missing.", name));
  return Attach(name);
}

void TableStore::SetFields(std::vector<FieldDef> fields) {
  def_.fields = std::move(fields);
  small_fields_.clear();
  large_fields_.clear();
  for (int field = 0; field < std::ssize(def_.fields); ++field) {
    (IsLarge(def_.fields[field].type) ? large_fields_ : small_fields_).push_back(field);
  }
}

// The fields must be set before, since index fields are resolved to positions among them. Keys
// already loaded are dropped, and the cleared flag makes the next Join set the new indexes aside,
// even in the middle of writing.
void TableStore::SetIndexes(std::vector<IndexDef> indexes) {
  def_.indexes = std::move(indexes);
  indexes_.clear();
  for (const IndexDef& def : def_.indexes) {
    Index& index = indexes_.emplace_back(Index{.def = def});
    for (const IndexField& field : def.fields)
      index.fields.push_back(def_.FieldPosition(field.name));
  }
  indexes_aside_ = false;
}

Error TableStore::Refusal(std::string_view reason) const {
  return Error(kReadOnly, fmt::format("Can't write to '{}'. {}", file_, reason));
}

bool TableStore::Read(RecordId id, std::span<Value> values, std::vector<UnreadValue>* unread) {
  if (unread) unread->clear();
  // Exists also fetches the record, which the decoding below works on.
  if (!Exists(id)) return false;
  for (int field = 0; field < std::ssize(values); ++field) {
    unread ? DecodeOrNote(field, values[field], *unread) : DecodeField(id, field, values[field]);
  }
  return true;
}

// A value that is no value of its type spares the rest of the record.
void TableStore::DecodeOrNote(int field, Value& value, std::vector<UnreadValue>& unread) {
  try {
    Decode(field, value);
  } catch (const Error& error) {
    // Other errors, such as a failed read, say nothing about this value and go on to the caller.
    if (error.number() != kInvalidFileFormat) throw;
    value.SetNull();
    unread.push_back({.field = field, .bytes = Shown(field)});
  }
}

// Expects the record in hand already; `id` serves only the message, which counts records from 1.
void TableStore::DecodeField(RecordId id, int field, Value& value) {
  try {
    Decode(field, value);
  } catch (const Error& error) {
    if (error.number() != kInvalidFileFormat) throw;
    throw Damaged(file_, fmt::format("Record {}, field {}: {}", id + 1, def_.fields[field].name,
                                     error.what()));
  }
}

size_t TableStore::IndexPosition(const std::string& name) const {
  const IndexDef* index = def_.FindIndex(name);
  if (!index) throw IndexNotFound(def_.name, name);
  // The position holds for `indexes_` too, because SetIndexes fills both lists in the same order.
  return index - def_.indexes.data();
}

const KeyIndex& TableStore::Keys(const std::string& index) {
  return LoadKeys(indexes_[IndexPosition(index)]);
}

// Reads through the whole table and so replaces the record in hand. The keys are stored only once
// complete; an error on the way leaves the index unloaded.
KeyIndex& TableStore::LoadKeys(Index& index) {
  if (index.keys) return *index.keys;
  KeyIndex keys;
  for (RecordId id = 0; id < id_limit(); ++id) {
    if (Fetch(id) && BelongsTo(index.def.name)) keys.Insert({KeyInHand(index, id), id});
  }
  return index.keys.emplace(std::move(keys));
}

void TableStore::ForgetKeys() {
  for (Index& index : indexes_) index.keys.reset();
}

std::string TableStore::KeyPrefix(const std::string& index, std::span<const Value> values) const {
  const Index& found = indexes_[IndexPosition(index)];
  // Fewer values than fields are allowed: one value for an index of two fields gives the start of
  // every key with that first value.
  if (values.empty() || values.size() > found.fields.size()) {
    throw Error(kInvalidArgument,
                fmt::format("Index '{}' can't be sought with {} keys.", index, values.size()));
  }
  std::string key;
  for (size_t i = 0; i < values.size(); ++i) {
    AppendKeyPart(key, values[i], def_.fields[found.fields[i]].type,
                  found.def.fields[i].descending);
  }
  return key;
}

std::string TableStore::KeyOf(const std::string& index, RecordId id) {
  Fetch(id);
  return KeyInHand(indexes_[IndexPosition(index)], id);
}

std::string TableStore::KeyInHand(const Index& index, RecordId id) {
  std::string key;
  Value value;
  for (size_t i = 0; i < index.fields.size(); ++i) {
    DecodeField(id, index.fields[i], value);
    AppendKeyPart(key, value, def_.fields[index.fields[i]].type, index.def.fields[i].descending);
  }
  return key;
}

TableStore::RecordKeys TableStore::KeysInHand(RecordId id) {
  RecordKeys keys(indexes_.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const Index& index = indexes_[i];
    // An empty slot means that the keys are not loaded or that the record is not in the index.
    if (index.keys && BelongsTo(index.def.name)) keys[i] = KeyInHand(index, id);
  }
  return keys;
}

void TableStore::CheckKeys(RecordId id, const RecordKeys& before, const RecordKeys& after) {
  Value value;
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const Index& index = indexes_[i];
    if (!index.def.unique) continue;
    const bool has_null = std::ranges::any_of(index.fields, [&](int field) {
      DecodeField(id, field, value);
      return value.IsMissing();
    });
    // A primary index refuses a null in any of its fields; another unique index lets such a record
    // through without looking for duplicates.
    if (has_null && index.def.primary) throw NullKey(def_.name);
    // A key in hand belongs to an index whose keys are loaded.
    const auto& key = after[i];
    // An unchanged key is skipped because the search would find the record itself.
    if (has_null || !key || key == before[i] || finds_duplicates() || !index.keys) continue;
    if (index.keys->Find(*key)) throw DuplicateKey(def_.name);
  }
}

// An added record has only new keys and an erased one only old keys; a changed key is erased and
// inserted. Indexes that are not loaded need nothing, as LoadKeys will read the records as they
// are then.
void TableStore::MoveKeys(RecordId id, const RecordKeys& before, const RecordKeys& after) {
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const auto& old_key = before[i];
    const auto& new_key = after[i];
    std::optional<KeyIndex>& keys = indexes_[i].keys;
    if (old_key == new_key || !keys) continue;
    if (old_key) keys->Erase({*old_key, id});
    if (new_key) keys->Insert({*new_key, id});
  }
}

void TableStore::Join(int depth) {
  if (retired_) throw Refusal("The table was deleted or replaced since it was opened.");
  // True for the first write since Finish, and again after SetIndexes. Whatever can refuse the
  // write comes before the indexes are renamed, and the flag is set last, so that a failure makes
  // the next Join try again.
  if (!indexes_aside_ || !is_writing()) {
    RefreshIndexes();
    CheckWritable();
    if (!is_writing()) journal_.Lock();
    SetIndexesAside();
    indexes_aside_ = true;
  }
  journal_.Spill();
  // From depth 0, a call with 2 begins two transactions, and the format is told of each.
  while (journal_.depth() < depth) {
    journal_.Begin();
    OnBegin();
  }
}

void TableStore::FetchForChange(RecordId id) {
  if (!Exists(id)) throw RecordDeleted();
}

void TableStore::Write(std::optional<RecordId> id, std::span<const Value* const> values,
                       const std::vector<bool>& assigned) {
  const auto encode = [&](const std::vector<int>& fields) {
    for (const int field : fields) {
      if (field < std::ssize(values) && assigned[field]) Encode(field, *values[field]);
    }
  };
  for (Index& index : indexes_) {
    // Loading walks over other records, so it must be done before this one is taken in hand.
    if (index.def.unique && !finds_duplicates()) LoadKeys(index);
  }
  const RecordId record = id.value_or(id_limit());
  // Fields that are not assigned keep what the fetched or blank record holds.
  id ? FetchForChange(record) : Blank();
  // The old keys must be read before encoding changes the record in hand.
  const RecordKeys before = id ? KeysInHand(record) : RecordKeys(indexes_.size());
  encode(small_fields_);
  const RecordKeys after = KeysInHand(record);
  CheckKeys(record, before, after);
  CheckRecord(id);
  encode(large_fields_);
  id ? Overwrite(record) : Append();
  // The keys follow only after the record is stored, so a refused or failed write leaves them
  // alone.
  MoveKeys(record, before, after);
}

void TableStore::Erase(RecordId id) {
  FetchForChange(id);
  // Taken while the record can still be decoded.
  const RecordKeys before = KeysInHand(id);
  Remove(id);
  MoveKeys(id, before, RecordKeys(indexes_.size()));
}

void TableStore::EraseAll() {
  ForgetKeys();
  RemoveAll();
}

void TableStore::Commit() {
  journal_.Commit();
  OnCommit();
}

void TableStore::Rollback() {
  // Changes to keys are not logged, so they cannot be undone one by one; the next use reads them
  // from the restored records.
  ForgetKeys();
  journal_.Rollback();
  OnRollback();
}

void TableStore::PutInOrder() {
  // A table being written gets the same treatment from its own Finish.
  if (is_writing()) return;
  RefreshIndexes();
  CheckWritable();
  journal_.Lock();
  Finish();
}

void TableStore::Finish() {
  // The records reach the disk before the index files made from them, and the lock is kept until
  // those are done.
  journal_.Sync();
  ForgetKeys();  // the rebuilding needs the memory
  // Cleared before the rebuilding, so that the next Join sets the indexes aside again even if it
  // fails halfway.
  indexes_aside_ = false;
  RebuildIndexes();
  journal_.Unlock();
}

}  // namespace qv::db
