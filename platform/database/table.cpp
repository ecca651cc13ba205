/*
 * Keeps the state of a cursor that does not depend on the driver: the current record, a draft of
 * the one being written, and for each field a pointer to the value to write. AddNew or Edit resets
 * the draft, Set puts checked values into it, and Update passes the result to the driver's virtual
 * methods. Lent values stay with the caller until then, so Update checks them again first.
 */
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

// A text that fits is the commonest value, and the dearest to copy twice; a number or a date that
// the field holds as it is needs no conversion either.
bool StoredAsItIs(const Value& value, const FieldDef& def) {
  // A text of 12 bytes for a field of size 10 answers false here, and Set then passes it to
  // Coerce.
  if (!value.IsText()) return StoresUnchanged(value, def);
  return def.type == FieldType::kText && std::ssize(value.text()) <= def.size;
}

void PointAt(std::vector<const Value*>& pointers, const std::vector<Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
}

}  // namespace

Table::Table(TableDef def)
    : def_(std::move(def)),
      record_(def_.fields.size()),
      draft_(def_.fields.size()),
      assigned_(def_.fields.size()),
      written_(def_.fields.size()) {
  PointAt(written_, draft_);
}

bool Table::MoveToRow(int64_t row) {
  if (row < 0) return Arrive(false);
  // Row 2 takes MoveFirst and two calls of MoveNext. A row past the end stops at the first move
  // that fails.
  bool found = MoveFirst();
  for (; found && row > 0; --row) found = MoveNext();
  return found;
}

// This and the next three are the answers of a table whose driver offers no index or no bookmarks.
void Table::SetIndex(std::string_view name) { throw IndexNotFound(def_.name, name); }

bool Table::Seek(std::span<const Value>) { throw NoCurrentIndex(def_.name); }

Bookmark Table::bookmark() const { ThrowUnsupported(def_); }

bool Table::MoveTo(Bookmark) { ThrowUnsupported(def_); }

const Value& Table::Get(int field) const {
  RequireField(field);
  // A pending record needs no current one, so a new record can be read back even in an empty
  // table.
  if (pending_ != Pending::kNothing) return *written_[field];
  RequireRecord();
  return record_[field];
}

void Table::AddNew() {
  RequireUpdatable();
  if (texts_fit_in_.empty()) PlanLending();
  for (Value& value : draft_) value.SetNull();
  PointAt(written_, draft_);
  lent_.clear();
  assigned_.assign(assigned_.size(), false);
  pending_ = Pending::kAdd;
}

void Table::Edit() {
  RequireUpdatable();
  RequireRecord();
  if (texts_fit_in_.empty()) PlanLending();
  draft_ = record_;
  // The pointers may still lead to lent values or, after an earlier edit, into record_.
  PointAt(written_, draft_);
  lent_.clear();
  assigned_.assign(assigned_.size(), false);
  pending_ = Pending::kEdit;
}

void Table::Set(int field, const Value& value) {
  RequireField(field);
  RequirePending();
  const FieldDef& def = def_.fields[field];
  const bool as_it_is = StoredAsItIs(value, def);
  if (!as_it_is) Coerce(value, def, coerced_);
  const Value& stored = as_it_is ? value : coerced_;
  // Coerce and CheckFits may throw, so both come before the draft is touched.
  CheckFits(field, stored);
  draft_[field].CopyFrom(stored);
  // Replaces a value lent earlier. The field stays in lent_, whose readers therefore compare the
  // pointer with the draft's own.
  written_[field] = &draft_[field];
  assigned_[field] = true;
}

void Table::Update() {
  RequirePending();
  CheckLentAgain();
  if (pending_ == Pending::kAdd) {
    InsertInPlace(written_, assigned_);
  } else {
    TakeBackLent();
    ReplaceRecord(draft_, assigned_);
    // The swap trades buffers, so written_ now points into record_ until the next AddNew or Edit
    // points it back at the draft.
    record_.swap(draft_);
  }
  // Reached only when nothing threw, so a refused record stays pending and can be corrected.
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

void Table::InsertInPlace(std::span<const Value* const>, const std::vector<bool>& assigned) {
  // Once the lent values are copied, the draft holds all that the pointers led to, so it can stand
  // in for them.
  TakeBackLent();
  InsertRecord(draft_, assigned);
}

void Table::ReplaceRecord(std::span<const Value>, const std::vector<bool>&) {
  throw ReadOnly(def_.name);
}

void Table::EraseRecord() { throw ReadOnly(def_.name); }

void Table::RequireField(int field) const {
  // The cast turns a negative field into a huge number, so one comparison refuses both ends.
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

// Once, since the driver is not yet made when the table's constructor runs.
void Table::PlanLending() {
  texts_fit_in_.clear();
  for (int i = 0; i < std::ssize(def_.fields); ++i) {
    const FieldDef& field = def_.fields[i];
    const bool unchecked = field.type == FieldType::kText && !ChecksTexts(i);
    // No text is as short as -1, so even an empty one is then not lent but goes through Set.
    texts_fit_in_.push_back(unchecked ? field.size : -1);
  }
}

// What the caller changed of a lent value after lending it is stored as Set would store it.
void Table::CheckLentAgain() {
  for (const int field : lent_) {
    const Value& value = *written_[field];
    // A text lent at 10 bytes and since grown to 30 in a field of size 20 goes through Set, which
    // points the field at the draft or throws.
    if (&value != &draft_[field] && !FitsUnchecked(field, value)) Set(field, value);
  }
}

// The record's values become the table's own copies again.
void Table::TakeBackLent() {
  for (const int field : lent_) {
    if (written_[field] != &draft_[field]) draft_[field] = *written_[field];
  }
  PointAt(written_, draft_);
  lent_.clear();
}

// Leaves the source without a current record. If an Update throws, the records before it have
// already been added.
void CopyRecords(Table& from, Table& to) {
  for (; from.HasRecord(); from.MoveNext()) {
    to.AddNew();
    for (int field = 0; field < std::ssize(from.def().fields); ++field) {
      // Nulls are set too, so each field counts as assigned and none is left to its default.
      to.Set(field, from.Get(field));
    }
    to.Update();
  }
}

}  // namespace qv::db
