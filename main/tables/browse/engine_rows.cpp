#include "main/tables/browse/engine_rows.h"

#include <fmt/format.h>

#include <utility>

#include "platform/database/engine.h"
#include "platform/database/errors.h"

namespace qv {
namespace {

// A table that is shown whole is opened as such, for a record set lists its records first.
std::unique_ptr<db::Table> OpenCursor(db::Database& database, const RowQuery& query) {
  if (query.where.text.empty() && query.order_by.empty()) return database.OpenTable(query.table);
  std::string select = "select * from " + db::QuoteName(query.table);
  if (!query.where.text.empty()) select += " where " + query.where.text;
  if (!query.order_by.empty()) select += " order by " + db::QuoteName(query.order_by);
  return database.OpenRecordset({select, query.where.parameters});
}

}  // namespace

EngineRows::EngineRows(RowQuery query) : EditableRows(query.columns), query_(std::move(query)) {}

void EngineRows::Open() {
  if (cursor_) return;
  std::shared_ptr<db::Database> database = query_.open_database();
  std::unique_ptr<db::Table> cursor = OpenCursor(*database, query_);
  positions_ = MatchColumns(HeaderOf(cursor->def()));
  row_count_ = cursor->RecordCount();
  updatable_ = cursor->updatable();
  database_ = std::move(database);
  cursor_ = std::move(cursor);
}

void EngineRows::Close() {
  cursor_.reset();
  database_.reset();
}

std::vector<ShownRow> EngineRows::ReadPage(int64_t page) {
  Open();
  std::vector<ShownRow> rows;
  const int64_t first = page * kPageRows;
  if (first > 0 && first >= row_count_) return rows;
  // Outside a transaction every move would take and drop the file's read lock, which costs more
  // than the record. The page is read under one lock, and no lock is held between pages.
  db::Transaction reading(database_->engine());
  // Going to a row by its number may have to count them all, which the first page is spared.
  bool found = first == 0 ? cursor_->MoveFirst() : cursor_->MoveToRow(first);
  for (; found; found = rows.size() < kPageRows && cursor_->MoveNext()) {
    rows.push_back(CurrentRow());
  }
  reading.Commit();
  return rows;
}

std::string EngineRows::WholeText(const SeenRow& row, int column) {
  StandOn(row);
  return cursor_->Get(positions_[column]).ToText();
}

void EngineRows::Save(const RowDraft& draft) {
  if (draft.row) {
    StandOn(*draft.row);
    cursor_->Edit();
  } else {
    Open();
    cursor_->AddNew();
    for (const auto& [field, value] : query_.presets) cursor_->Set(field, value);
  }
  for (const auto& [column, text] : draft.texts) Set(column, text);
  cursor_->Update();
  if (!draft.row) row_count_ = cursor_->RecordCount();
}

void EngineRows::Delete(const SeenRow& row) {
  StandOn(row);
  cursor_->Delete();
  row_count_ = cursor_->RecordCount();
}

void EngineRows::StandOn(const SeenRow& row) {
  Open();
  if (cursor_->MoveToRow(row.number) && CurrentRow() == row.cells) return;
  Close();
  throw Error(db::kDataChanged, "The record has been changed or deleted since it was shown.");
}

ShownRow EngineRows::CurrentRow() const {
  ShownRow row;
  for (const int position : positions_) row.push_back(ShownText(cursor_->Get(position)));
  return row;
}

void EngineRows::Set(int column, const std::string& text) {
  try {
    if (!cursor_->CanHold(text)) {
      throw Error(kTypeMismatch, fmt::format("Field '{}' cannot hold every character of '{}'.",
                                             columns()[column].Alias, ShownText(text)));
    }
    cursor_->Set(positions_[column], text.empty() ? Value::Null() : Value(text));
  } catch (const Error& error) {
    throw RefusedValue(error, column);
  }
}

}  // namespace qv
