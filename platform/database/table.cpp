#include "platform/database/table.h"

#include <fmt/format.h>

#include <utility>

#include "platform/database/errors.h"
#include "platform/system/error.h"

namespace qv::db {
namespace {

[[noreturn]] void ThrowUnsupported(const TableDef& def) {
  throw Error(kInvalidOperation, fmt::format("Invalid operation for '{}'.", def.name));
}

}  // namespace

Table::Table(TableDef def)
    : def_(std::move(def)),
      record_(def_.fields.size()),
      draft_(def_.fields.size()),
      assigned_(def_.fields.size()) {}

bool Table::MoveToRow(int64_t row) {
  if (row < 0) return Arrive(false);
  bool found = MoveFirst();
  for (; found && row > 0; --row) found = MoveNext();
  return found;
}

void Table::SetIndex(std::string_view name) { throw IndexNotFound(def_.name, name); }

bool Table::Seek(std::span<const Value>) { throw NoCurrentIndex(def_.name); }

Bookmark Table::bookmark() const { ThrowUnsupported(def_); }

bool Table::MoveTo(Bookmark) { ThrowUnsupported(def_); }

const Value& Table::Get(int field) const {
  RequireField(field);
  if (pending_ != Pending::kNothing) return draft_[field];
  RequireRecord();
  return record_[field];
}

void Table::AddNew() {
  RequireUpdatable();
  for (Value& value : draft_) value.SetNull();
  assigned_.assign(assigned_.size(), false);
  pending_ = Pending::kAdd;
}

void Table::Edit() {
  RequireUpdatable();
  RequireRecord();
  draft_ = record_;
  assigned_.assign(assigned_.size(), false);
  pending_ = Pending::kEdit;
}

void Table::Set(int field, const Value& value) {
  RequireField(field);
  RequirePending();
  const FieldDef& def = def_.fields[field];
  // A text that fits is the commonest value, and the dearest to copy twice.
  const bool as_it_is =
      value.IsText() && def.type == FieldType::kText && std::ssize(value.text()) <= def.size;
  if (!as_it_is) Coerce(value, def, coerced_);
  const Value& stored = as_it_is ? value : coerced_;
  CheckFits(field, stored);
  draft_[field] = stored;
  assigned_[field] = true;
}

void Table::Update() {
  RequirePending();
  if (pending_ == Pending::kAdd) {
    InsertRecord(draft_, assigned_);
  } else {
    ReplaceRecord(draft_, assigned_);
    record_.swap(draft_);
  }
  pending_ = Pending::kNothing;
}

void Table::Delete() {
  RequireUpdatable();
  RequireRecord();
  EraseRecord();
  Arrive(false);
}

void Table::InsertRecord(std::span<const Value>, const std::vector<bool>&) {
  throw ReadOnly(def_.name);
}

void Table::ReplaceRecord(std::span<const Value>, const std::vector<bool>&) {
  throw ReadOnly(def_.name);
}

void Table::EraseRecord() { throw ReadOnly(def_.name); }

void Table::RequireField(int field) const {
  if (static_cast<size_t>(field) >= record_.size()) {
    throw Error(kNameNotFound, fmt::format("There is no field {} in '{}'.", field, def_.name));
  }
}

void Table::RequireRecord() const {
  if (!has_record_) throw Error(kNoCurrentRecord, "No current record.");
}

void Table::RequirePending() const {
  if (pending_ == Pending::kNothing) {
    throw Error(kNoEditInProgress, "Update without AddNew or Edit.");
  }
}

void Table::RequireUpdatable() const {
  if (!updatable()) throw ReadOnly(def_.name);
}

void CopyRecords(Table& from, Table& to) {
  for (; from.HasRecord(); from.MoveNext()) {
    to.AddNew();
    for (int field = 0; field < std::ssize(from.def().fields); ++field) {
      to.Set(field, from.Get(field));
    }
    to.Update();
  }
}

}  // namespace qv::db
