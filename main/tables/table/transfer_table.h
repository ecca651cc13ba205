// One open table of any kind: an engine table, a text file, a worksheet, or what a host supplies.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "main/tables/table/table_description.h"
#include "platform/database/table.h"
#include "platform/database/table_kinds.h"
#include "platform/system/value.h"

namespace qv {

class TransferTable;

// Selects the records of a source that no query can: the table stands on the record to be judged.
class RecordFilter {
 public:
  virtual ~RecordFilter() = default;
  virtual bool Accepts(const TransferTable& table) = 0;
};

enum class RecordState { kNothing = 0, kEditing = 1, kAdding = 2 };

// How a value had to be changed to be stored. The caller logs it.
struct Alteration {
  enum class Kind {
    kTooLong,         // cut to the width of its column
    kHoldsDelimiter,  // a delimiter or a line break that nothing surrounds became a blank
    kCharacterLost,   // a character that the file's encoding lacks became "?"
    kRounded,         // a number had more decimals than its column holds
  };

  Kind kind;
  std::string stored;
};

// What is odd about the line of a text file that a record was read from. The caller logs it.
enum class LineFlaw {
  kNone,
  kRagged,      // it has neither as many items as there are fields nor as many as the first line
  kStrayQuote,  // a surround character opens an item and does not close it
  kBinary,      // it holds a zero byte
};

// Fields are addressed by position, from 0: look each name up once. Every failure is thrown as an
// Error, and what a kind of table cannot do is db::kInvalidOperation.
//
//   for (bool found = table.dvMoveFirst(); found; found = table.dvMoveNext()) Use(table.dvFv(0));
class TransferTable {
 public:
  // Where a record lies, for as long as the table is open.
  struct Position {
    int64_t record_number = 0;
    int64_t offset = 0;
  };

  virtual ~TransferTable() = default;
  TransferTable(const TransferTable&) = delete;
  TransferTable& operator=(const TransferTable&) = delete;

  const TableDescription& description() const { return description_; }
  // What its kind can do, which its connect string named when it was opened.
  const db::TableKind& kind() const { return *kind_; }
  const FieldHeader& fields() const { return gFieldHeader; }
  std::optional<int> FindField(std::string_view name) const;
  int FieldPosition(std::string_view name) const;  // throws "Field name '...' not found!"

  // Reading. A move answers whether there is a record to stand on. A names line is never one, nor
  // is a record that the filter refuses. After a move that throws, the next goes on behind the
  // record that could not be read.
  void SetFilter(RecordFilter* filter) { filter_ = filter; }  // must outlive the reading
  bool dvMoveFirst();
  bool dvMoveNext();
  virtual bool HasCurrentRecord() const { return has_record_; }
  bool dvEOF() const { return !HasCurrentRecord(); }
  // Of the current record, from 1; the filter's refusals do not count.
  int64_t RecordNumber() const { return record_number_; }
  virtual LineFlaw flaw() const { return LineFlaw::kNone; }
  // The values of the current record that its file does not hold readably. They read as null, and
  // the caller logs them.
  virtual std::span<const db::UnreadValue> unread() const { return {}; }

  // Of the current record, or of the one being written to an engine table. Empty without one, and
  // always for a file that is being written. A text file gives text, whatever the field's type.
  // Good until the next move or write.
  virtual const Value& dvFv(int field) const = 0;

  // Of the whole table, whatever is selected; the cursor stays. For a text file it is an estimate
  // that costs nothing and gets better as the reading goes on.
  virtual int64_t dvRecordCount() = 0;
  // Those that a dBASE or FoxPro file holds but has marked as deleted; they are not in the count.
  virtual int64_t DeletedCount() { return 0; }

  // A table that reads ahead on a thread of its own may also convert a field's values there, so
  // that the record loop finds them done. The conversion runs on that thread: it must need nothing
  // but the value, must not throw, and gives false where it leaves the value to its reader. False
  // when it is not taken, as when the field has one already.
  using AheadConversion = std::function<bool(const Value& value, Value& converted)>;
  virtual bool ConvertAhead(int /*field*/, AheadConversion /*conversion*/) { return false; }
  // What the conversion made of `value`, which is to be the field's value in the current record as
  // dvFv gave it; null where there is none.
  virtual const Value* dvFvAhead(int /*field*/, const Value& /*value*/) const { return nullptr; }

  // A text file gets there at once; the others walk.
  virtual Position position() const { return {.record_number = record_number_}; }
  bool ReturnTo(const Position& position);

  // Only an engine table that is not held as a record set has indexes.
  virtual bool IsRecordset() const { return false; }
  virtual void SetIndex(std::string_view name);
  virtual bool Seek(std::span<const Value> keys);

  // Writing: BeginAdd or BeginEdit, dvfvSet, then WriteRecord or DiscardRecord. Beginning again
  // drops what was pending.
  RecordState record_state() const { return record_state_; }
  void BeginAdd();
  void BeginEdit();
  // A value that cannot be stored throws and leaves the field as it was: kOverflow (also for a
  // number wider than its fixed-length column), kTypeMismatch or db::kFieldTooSmall. For a table
  // that the host supplies, this is how the values of the requested record are given.
  [[nodiscard]] virtual std::optional<Alteration> dvfvSet(int field, const Value& value);
  // As dvfvSet, for a caller that keeps the value where it is, as it is, until the record is
  // written or dropped: a table may then write it without a copy.
  [[nodiscard]] virtual std::optional<Alteration> dvfvLend(int field, const Value& value) {
    return dvfvSet(field, value);
  }
  // A file that would store a number as a text that nothing changes afterwards (nothing rounded,
  // nothing that could overflow, nothing to report) can write it ahead, on the thread that reads
  // the source. The writer that it gives for a field puts that text into `text`, and gives false
  // for a number that it leaves to dvfvSet. It owns what it needs, so it may be called on any
  // thread, even after the table has gone. None for any other field or table.
  using NumberWriter = std::function<bool(const Value& number, std::string& text)>;
  virtual NumberWriter WritesNumbersAhead(int /*field*/) const { return {}; }
  // Stores such a text into its number field, from where it lies, as dvfvLend stores a text.
  virtual void dvfvLendWrittenNumber(int field, const std::string& text);
  // A failure writes nothing of the record and keeps it pending, so it can be tried again. A text
  // line beyond the limit is kTextTooLong, with the text of the notice for the user.
  void WriteRecord();
  void DiscardRecord();
  // A line of the host's own between the records of a text file.
  virtual void WriteTextLine(std::string_view line);

  virtual bool updatable() const { return false; }  // whether records can be edited and deleted
  virtual void DeleteRecord();

  // Makes what was written to a file survive a crash. False for a worksheet, which only Close can
  // make durable. An engine table is its transaction's business.
  virtual bool MakeDurable() { return true; }
  // A file that was written to and that another program has since deleted or put another in the
  // place of. A worksheet is written by its name only when it is closed, so it has none.
  virtual std::optional<std::string> MovedFile() const { return std::nullopt; }
  // What the table had to put right in the file that it found, for the log; once.
  virtual std::optional<std::string> TakeRepair() { return std::nullopt; }
  // Between records: a file gets the records that are held back for it when that is due. True when
  // it holds every record that was written so far, none in part.
  virtual bool WriteOut() { return true; }
  // For a run that fails: a file keeps the records that it holds and makes them survive a crash,
  // and those that are still held back are dropped, so that the run can count what arrived.
  virtual void KeepWrittenOut() {}

  // Writes what is still held back. After a failure the table is still open and Close can be tried
  // again. Only the description and the fields outlast it.
  void Close();
  bool InUse() const { return in_use_; }

 protected:
  TransferTable(TableDescription description, FieldHeader fields);

  static const Value& NoValue();
  void RequireOpen() const;

  // The next call of dvReadRecord reads the first record.
  virtual void Rewind() {}
  // The next call reads the record at that position; false when it would have to be walked to.
  virtual bool JumpTo(const Position& /*position*/) { return false; }
  virtual bool dvReadRecord() { return false; }

  virtual void StartRecord(RecordState state);
  virtual void StoreRecord() {}
  virtual void DropRecord() {}
  virtual void CloseFile() {}

  TableDescription description_;

 private:
  void Begin(RecordState state);
  [[noreturn]] void Refuse(std::string_view why) const;

  const db::TableKind* kind_;
  FieldHeader gFieldHeader;
  RecordFilter* filter_ = nullptr;
  int64_t record_number_ = 0;
  bool has_record_ = false;
  RecordState record_state_ = RecordState::kNothing;
  bool in_use_ = true;
};

}  // namespace qv
