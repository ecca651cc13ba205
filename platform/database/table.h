// The one table interface behind which every driver stands.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/database/table_def.h"
#include "platform/system/value.h"

namespace qv::db {

// Names one record of a table for as long as the table is open.
using Bookmark = int64_t;

inline constexpr size_t kMaxSeekKeys = 8;

// A value of the current record that its file does not hold readably: it reads as null.
struct UnreadValue {
  int field;
  std::string bytes;  // as the file holds them, for a log to show
};

// A cursor over a table or over the result of a query (a record set). It opens on its first record,
// streams the others, and must not outlive its database. Fields are addressed by position, from 0.
class Table {
 public:
  virtual ~Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDef& def() const { return def_; }
  virtual bool updatable() const = 0;

  // Exact, and may read the whole table. The cursor stays where it is.
  virtual int64_t RecordCount() = 0;
  // The records that the file still holds but has marked as deleted.
  virtual int64_t DeletedCount() { return 0; }

  // Each move answers whether there is a record to stand on. A walk visits every record once,
  // whatever is edited, deleted or committed on the way, and none that was added after it began.
  virtual bool MoveFirst() = 0;
  virtual bool MoveNext() = 0;
  // To the record of that number, from 0, in the order of a walk. The default walks there.
  virtual bool MoveToRow(int64_t row);
  bool HasRecord() const { return has_record_; }
  // Of the current record. A format that cannot tell one damaged value from a damaged file has
  // none: it throws kCorrupted.
  virtual std::span<const UnreadValue> unread() const { return {}; }

  // Tables only. Seek goes to the first record whose leading index fields equal the keys, text
  // without regard to case. A key that is no value of its field's type throws kTypeMismatch.
  virtual void SetIndex(std::string_view name);
  virtual bool Seek(std::span<const Value> keys);
  virtual Bookmark bookmark() const;
  virtual bool MoveTo(Bookmark bookmark);

  // Of the record being added or edited, else of the current one (kNoCurrentRecord without it).
  // The reference is good until the next call that moves or writes.
  const Value& Get(int field) const;
  const Value& Get(std::string_view field) const { return Get(def_.FieldPosition(field)); }

  // Writing: AddNew or Edit, Set, then Update. Beginning again drops what was pending. Set throws
  // what Coerce does and then leaves the field as it was. A failed Update (kDuplicateKey, kNullKey)
  // writes nothing and keeps the record pending. An add does not move the cursor.
  enum class Pending { kNothing, kEdit, kAdd };
  Pending pending() const { return pending_; }
  void AddNew();
  void Edit();
  void Set(int field, const Value& value);
  void Set(std::string_view field, const Value& value) { Set(def_.FieldPosition(field), value); }
  // As Set, but a text that fits its field is not copied: the caller keeps it where it is until the
  // record is written or dropped. A new record is then written from where its values lie. A lent
  // value that has changed by then is checked again, and Update may refuse it as Set would.
  void Lend(int field, const Value& value) {
    if (pending_ != Pending::kNothing && TakesAsItIs(field, value)) {
      written_[field] = &value;
      assigned_[field] = true;
      lent_.push_back(field);
    } else {
      Set(field, value);
    }
  }
  void Update();
  void CancelUpdate() { pending_ = Pending::kNothing; }

  // Afterwards there is no current record, and MoveNext goes on to the next.
  void Delete();

  // False when storing the text would lose a character, so that the caller can say so.
  virtual bool CanHold(std::string_view /*text*/) const { return true; }
  // The decimals to which the field rounds a number, so that the caller can say so; none for a
  // field that keeps every digit.
  virtual std::optional<int> FixedDecimals(int /*field*/) const { return std::nullopt; }
  // For a format that holds less than the field's type does; throws as Coerce does.
  virtual void CheckFits(int /*field*/, const Value& /*stored*/) const {}
  // Whether CheckFits may refuse a text that is no longer than its text field.
  virtual bool ChecksTexts(int /*field*/) const { return true; }

 protected:
  explicit Table(TableDef def);

  // A driver reads each record into record() and ends every move with `return Arrive(found)`,
  // which drops what was pending. After an edit, Update puts the new values there itself.
  std::vector<Value>& record() { return record_; }
  bool Arrive(bool found) {
    CancelUpdate();
    return has_record_ = found;
  }

  // `assigned` tells which fields were Set. The others are null in a new record and unchanged in an
  // edited one, and should keep their default or their exact bytes.
  virtual void InsertRecord(std::span<const Value> values, const std::vector<bool>& assigned);
  // The same for a driver that writes each value from where it lies, the table's own copy or one
  // that was lent. The default copies the lent values and calls InsertRecord.
  virtual void InsertInPlace(std::span<const Value* const> values,
                             const std::vector<bool>& assigned);
  virtual void ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned);
  virtual void EraseRecord();

 private:
  void RequireField(int field) const;
  void RequireRecord() const;
  void RequirePending() const;
  void RequireUpdatable() const;
  // The commonest value, a text that fits its field, is lent with no more than this.
  bool TakesAsItIs(int field, const Value& value) const {
    return static_cast<size_t>(field) < texts_fit_in_.size() && FitsUnchecked(field, value) &&
           !IsPending(value);
  }
  bool FitsUnchecked(int field, const Value& value) const {
    return value.IsText() && std::ssize(value.text()) <= texts_fit_in_[field];
  }
  void CheckLentAgain();
  void PlanLending();
  // A value of the pending record itself may yet be changed before the record is written.
  bool IsPending(const Value& value) const {
    const std::less<const Value*> before;
    return !before(&value, draft_.data()) && before(&value, draft_.data() + draft_.size());
  }
  void TakeBackLent();

  TableDef def_;
  std::vector<Value> record_;
  bool has_record_ = false;
  Pending pending_ = Pending::kNothing;
  std::vector<Value> draft_;
  std::vector<bool> assigned_;
  std::vector<const Value*> written_;  // by field: its value in draft_, or the one lent for it
  std::vector<int> lent_;              // the fields that were lent a value, some perhaps since set
  std::vector<int64_t> texts_fit_in_;  // by field: the size of a text that is lent unchecked, or -1
  Value coerced_;
};

// Adds the records from the current one on to a table that has the same fields.
void CopyRecords(Table& from, Table& to);

}  // namespace qv::db
