/*
 * Carries the reading position and the add-or-edit state of an open table, while hooks such as
 * dvReadRecord and StoreRecord do the actual work. Reading starts with dvMoveFirst and goes on
 * with dvMoveNext, which passes over records that the filter turns down. A change runs from
 * BeginAdd or BeginEdit to WriteRecord, and moving or closing before that drops it. Operations
 * that a kind of table may lack throw db::kInvalidOperation by default.
 */
#include "main/tables/table/transfer_table.h"

#include <fmt/format.h>

#include <utility>

#include "main/common/tokens.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {

TransferTable::TransferTable(TableDescription description, FieldHeader fields)
    : description_(std::move(description)),
      kind_(&db::KindOf(description_.Connect)),
      gFieldHeader(std::move(fields)) {}

const Value& TransferTable::NoValue() {
  static const Value empty;
  return empty;
}

std::optional<int> TransferTable::FindField(std::string_view name) const {
  return qv::FindField(gFieldHeader, name);
}

int TransferTable::FieldPosition(std::string_view name) const {
  return qv::FieldPosition(gFieldHeader, name, description_.RealName);
}

bool TransferTable::dvMoveFirst() {
  RequireOpen();
  record_number_ = 0;
  Rewind();
  return dvMoveNext();
}

bool TransferTable::dvMoveNext() {
  RequireOpen();
  DiscardRecord();
  do {
    has_record_ = false;  // stays so when the read throws
    has_record_ = dvReadRecord();
  } while (has_record_ && filter_ && !filter_->Accepts(*this));
  // Records that the filter rejects are not counted, so a position holds good only under the same
  // filter.
  if (has_record_) ++record_number_;
  return has_record_;
}

bool TransferTable::ReturnTo(const Position& position) {
  RequireOpen();
  if (position.record_number < 1) return false;
  if (JumpTo(position)) {
    // One less than the target, because dvMoveNext counts the record that it reads.
    record_number_ = position.record_number - 1;
    return dvMoveNext();
  }
  // From record 3 the way to 7 is four reads ahead. From record 9 it starts over and reads seven.
  const bool lies_ahead = has_record_ && record_number_ <= position.record_number;
  bool found = lies_ahead || dvMoveFirst();
  while (found && record_number_ < position.record_number) found = dvMoveNext();
  return found;
}

void TransferTable::SetIndex(std::string_view) { Refuse("has no indexes"); }

bool TransferTable::Seek(std::span<const Value>) { Refuse("has no indexes"); }

void TransferTable::BeginAdd() { Begin(RecordState::kAdding); }

void TransferTable::BeginEdit() { Begin(RecordState::kEditing); }

void TransferTable::Begin(RecordState state) {
  RequireOpen();
  if (state == RecordState::kEditing && !updatable()) Refuse("cannot be edited");
  StartRecord(state);
  record_state_ = state;
}

void TransferTable::StartRecord(RecordState) { Refuse("is not open for writing"); }

std::optional<Alteration> TransferTable::dvfvSet(int, const Value&) {
  Refuse("is not open for writing");
}

void TransferTable::dvfvLendWrittenNumber(int, const std::string&) {
  Refuse("writes no number ahead");
}

void TransferTable::WriteRecord() {
  if (record_state_ == RecordState::kNothing) Refuse("has no record to write");
  StoreRecord();
  // Reached only when the store succeeded. After a throw the record stays pending, to be written
  // again or dropped.
  record_state_ = RecordState::kNothing;
}

void TransferTable::DiscardRecord() {
  // The state is cleared before the drop, so a throw there cannot cause a second drop.
  if (std::exchange(record_state_, RecordState::kNothing) != RecordState::kNothing) DropRecord();
}

void TransferTable::WriteTextLine(std::string_view) { Refuse("is not a destination text file"); }

void TransferTable::DeleteRecord() { Refuse("cannot be edited"); }

void TransferTable::Close() {
  if (!in_use_) return;
  DiscardRecord();
  CloseFile();
  has_record_ = false;
  in_use_ = false;
}

void TransferTable::RequireOpen() const {
  if (!in_use_) Refuse("is closed");
}

void TransferTable::Refuse(std::string_view why) const {
  throw Error(db::kInvalidOperation,
              fmt::format("Invalid operation: '{}' {}.", description_.RealName, why));
}

}  // namespace qv
