/*
 * Carries the reading and writing of a transfer table over to a cursor of the database engine.
 * Calls that move the cursor or start a write go through UseCursor, which requires an open table
 * and marks the opening position as used. Rewinding only sets a flag, and the next read acts on
 * it. Stored values are compared with what the table can keep, so that a rounding or a lost
 * character can be reported.
 */
#include "main/tables/opening/engine_table.h"

#include <string>
#include <utility>

#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string WithoutLostCharacters(const db::Table& table, std::string_view text) {
  std::string held;
  while (!text.empty()) {
    // A character may take several bytes, so its own size is removed and not one byte. A table
    // that cannot hold the middle letter of "aЖb" gives "a?b".
    const std::string_view character = Left(text, 1);
    held += table.CanHold(character) ? character : "?";
    text.remove_prefix(character.size());
  }
  return held;
}

// A currency keeps four decimals in every kind of table; a field of another type may keep a fixed
// number of its own.
std::optional<int> RoundsTo(const db::Table& cursor, int field) {
  constexpr int kCurrencyDecimals = 4;
  if (cursor.def().fields[field].type == db::FieldType::kCurrency) return kCurrencyDecimals;
  return cursor.FixedDecimals(field);
}

}  // namespace

EngineTable::EngineTable(TableDescription description, std::shared_ptr<db::Database> database)
    : EngineTable(description, database, database->OpenTable(description.TableName)) {}

// The references let the cursor be opened from the description and the database before either is
// moved away. The header is read from the cursor before it moves too, and the kind afterwards from
// description_, as the parameter is then spent.
EngineTable::EngineTable(TableDescription& description, std::shared_ptr<db::Database>& database,
                         std::unique_ptr<db::Table> cursor)
    : TransferTable(std::move(description), HeaderOf(cursor->def())),
      database_(std::move(database)),
      cursor_(std::move(cursor)),
      is_recordset_(description_.kind().is_server()) {}

void EngineTable::Requery(TableDescription description, const db::Sql& select) {
  DiscardRecord();
  // A table that is read whole is read faster without a query.
  const bool whole = description.WhereClause.empty() && description.OrderBy.empty();
  // With neither a filter nor an order the present cursor stays, and so does its position. If the
  // query throws, the old description stays with the old cursor.
  if (!whole) {
    cursor_ = database_->OpenRecordset(select);
    just_opened_ = true;
  }
  description_ = std::move(description);
  is_recordset_ = true;
}

const Value& EngineTable::dvFv(int field) const {
  // A record being added or edited can be read even when the cursor stands on none.
  const bool readable = HasCurrentRecord() || record_state() != RecordState::kNothing;
  return readable ? cursor_->Get(field) : NoValue();
}

int64_t EngineTable::dvRecordCount() {
  RequireOpen();
  // With a filter, outside a server, the count is that of the whole table and not of the selected
  // records.
  if (description_.WhereClause.empty() || description_.kind().is_server()) {
    return cursor_->RecordCount();
  }
  return database_->OpenTable(description_.TableName)->RecordCount();
}

int64_t EngineTable::DeletedCount() {
  RequireOpen();
  if (!kind().keeps_deleted) return 0;
  return database_->OpenTable(description_.TableName)->DeletedCount();
}

void EngineTable::SetIndex(std::string_view name) {
  DiscardRecord();
  UseCursor().SetIndex(name);
}

bool EngineTable::Seek(std::span<const Value> keys) {
  DiscardRecord();
  return UseCursor().Seek(keys);
}

std::optional<Alteration> EngineTable::dvfvSet(int field, const Value& value) {
  return Store(field, value, Keeping::kCopy);
}

std::optional<Alteration> EngineTable::dvfvLend(int field, const Value& value) {
  return Store(field, value, Keeping::kInPlace);
}

std::optional<Alteration> EngineTable::Store(int field, const Value& value, Keeping keeping) {
  RequireOpen();
  keeping == Keeping::kInPlace ? cursor_->Lend(field, value) : cursor_->Set(field, value);
  if (value.kind() == Value::Kind::kReal) {
    if (const std::optional<int> decimals = RoundsTo(*cursor_, field)) {
      std::string stored;
      if (AppendFixed(stored, value.real(), *decimals)) {
        return Alteration{Alteration::Kind::kRounded, std::move(stored)};
      }
    }
  }
  // Text that the table can hold entirely needs no report. Nor does long binary data, whose bytes
  // are not characters.
  if (!value.IsText() || cursor_->CanHold(value.text())) return std::nullopt;
  if (fields()[field].Type == db::FieldType::kLongBinary) return std::nullopt;
  return Alteration{Alteration::Kind::kCharacterLost,
                    WithoutLostCharacters(*cursor_, value.text())};
}

void EngineTable::DeleteRecord() {
  DiscardRecord();
  UseCursor().Delete();
}

bool EngineTable::dvReadRecord() {
  // Must be read before UseCursor, which clears the flag.
  const bool on_first = just_opened_;
  db::Table& cursor = UseCursor();
  if (!std::exchange(rewound_, false)) return cursor.MoveNext();
  // On a fresh cursor the first record is already there, so it is taken without MoveFirst. Later
  // rewinds do move.
  return (on_first && cursor.HasRecord()) || cursor.MoveFirst();
}

void EngineTable::StartRecord(RecordState state) {
  if (state == RecordState::kAdding) {
    UseCursor().AddNew();
  } else {
    UseCursor().Edit();
  }
}

void EngineTable::CloseFile() {
  // The cursor goes before the database it was opened from.
  cursor_.reset();
  database_.reset();
}

db::Table& EngineTable::UseCursor() {
  RequireOpen();
  just_opened_ = false;
  return *cursor_;
}

}  // namespace qv
