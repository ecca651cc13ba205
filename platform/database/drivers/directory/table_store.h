// One open table of a directory, shared by all its cursors. This class keeps the keys, the lock and
// the transactions; a format derives from it and says how records lie in its files.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/journal.h"
#include "platform/database/drivers/directory/key_index.h"
#include "platform/database/table.h"
#include "platform/database/table_def.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/value.h"

namespace qv::db {

class TableStore {
 public:
  virtual ~TableStore() = default;

  const TableDef& def() const { return def_; }
  const std::string& file() const { return file_; }
  virtual const CodePage& code_page() const = 0;
  bool IsOutdated() const { return journal_.IsOutdated(); }
  // Takes notice of indexes that were registered or removed since the table was opened.
  virtual void RefreshIndexes() {}

  // Every record's id lies below the limit; not every such id has a record.
  virtual RecordId id_limit() const = 0;
  virtual int64_t RecordCount() = 0;
  virtual int64_t DeletedCount() { return 0; }
  // The records in the order of the file; none where that is the order of their ids.
  virtual std::optional<std::vector<RecordId>> Order() const { return std::nullopt; }
  bool Exists(RecordId id) { return id < id_limit() && Fetch(id); }
  // A value whose bytes are no value of its field's type is null, and is listed in `unread` where
  // one is given; without one it throws kCorrupted.
  bool Read(RecordId id, std::span<Value> values, std::vector<UnreadValue>* unread = nullptr);

  // Made from the records at first use and kept up from then on, so index files are never trusted.
  const KeyIndex& Keys(const std::string& index);
  // What the keys of records with these leading index fields start with.
  std::string KeyPrefix(const std::string& index, std::span<const Value> values) const;
  std::string KeyOf(const std::string& index, RecordId id);

  // Makes the table ready for one write in a transaction of that depth. A table that cannot be
  // written throws before any file has changed.
  void Join(int depth);
  virtual void CheckFits(int field, const Value& value) const = 0;
  // See Table::ChecksTexts.
  virtual bool ChecksTexts(int /*field*/) const { return true; }
  // See Table::FixedDecimals.
  virtual std::optional<int> FixedDecimals(int /*field*/) const { return std::nullopt; }
  // Adds a record, or changes the one named, from its values where they lie.
  void Write(std::optional<RecordId> id, std::span<const Value* const> values,
             const std::vector<bool>& assigned);
  void Erase(RecordId id);
  void EraseAll();

  // The depth of the innermost transaction that has written here.
  int depth() const { return journal_.depth(); }
  void Flush() { journal_.Flush(); }
  void Commit();
  void Rollback();
  void Sync() { journal_.Sync(); }

  // From the first Join until Finish, which rebuilds the index files and lets go of the lock.
  bool is_writing() const { return journal_.is_locked(); }
  bool IsAtItsPath() const { return journal_.IsAtItsPath(); }
  void Finish();
  // For a table that nobody writes: undoes on disk what a writer that was killed left, and
  // rebuilds the indexes that it set aside. Throws what Join and Finish do, and kDataChanged,
  // undoing nothing, where another program has changed the table since.
  void PutInOrder();
  // For a table whose files were deleted or replaced: it can still be read, as it was.
  void Retire() { retired_ = true; }

 protected:
  explicit TableStore(const std::string& file);

  PagedFile& Attach(const Path& path) { return journal_.Attach(path); }
  PagedFile& AttachMemos(std::string_view extension);
  void SetFields(std::vector<FieldDef> fields);
  void SetIndexes(std::vector<IndexDef> indexes);
  Error Refusal(std::string_view reason) const;

  // A format works on one record at a time, the record in hand.
  virtual bool Fetch(RecordId id) = 0;  // false for one that is deleted
  virtual void Blank() = 0;
  virtual void Decode(int field, Value& value) = 0;  // throws kInvalidFileFormat
  // The bytes of a field of the record in hand, as a log shows them.
  virtual std::string Shown(int field) const = 0;
  virtual void Encode(int field, const Value& value) = 0;
  virtual bool BelongsTo(const std::string& /*index*/) { return true; }
  // A format that can find a duplicate in its own file spares the memory of the keys.
  virtual bool finds_duplicates() const { return false; }
  // The last chance to refuse the record in hand, before its memos are written.
  virtual void CheckRecord(std::optional<RecordId> id) = 0;
  virtual void Append() = 0;  // under the id that is the limit
  virtual void Overwrite(RecordId id) = 0;
  virtual void Remove(RecordId id) = 0;
  virtual void RemoveAll() = 0;

  virtual void CheckWritable() = 0;
  virtual void SetIndexesAside() = 0;
  virtual void RebuildIndexes() = 0;
  // A write that a format puts off, to make it once for many records, is made here at the latest:
  // before any changed page goes to disk.
  virtual void BeforeFlush() {}
  // What a format remembers of its files follows the transactions.
  virtual void OnBegin() {}
  virtual void OnCommit() {}
  virtual void OnRollback() = 0;

 private:
  struct Index {
    IndexDef def;
    std::vector<int> fields;
    std::optional<KeyIndex> keys;
  };
  using RecordKeys = std::vector<std::optional<std::string>>;  // one for each index

  size_t IndexPosition(const std::string& name) const;
  KeyIndex& LoadKeys(Index& index);
  void ForgetKeys();
  void DecodeField(RecordId id, int field, Value& value);
  void DecodeOrNote(int field, Value& value, std::vector<UnreadValue>& unread);
  void FetchForChange(RecordId id);
  std::string KeyInHand(const Index& index, RecordId id);
  RecordKeys KeysInHand(RecordId id);
  void CheckKeys(RecordId id, const RecordKeys& before, const RecordKeys& after);
  void MoveKeys(RecordId id, const RecordKeys& before, const RecordKeys& after);

  std::string file_;
  TableDef def_;
  // The fields in the order in which Write encodes them: the large ones, which go to files of
  // their own, only once the record's keys have been checked.
  std::vector<int> small_fields_;
  std::vector<int> large_fields_;
  Journal journal_;
  std::vector<Index> indexes_;
  bool indexes_aside_ = false;
  bool retired_ = false;
};

}  // namespace qv::db
