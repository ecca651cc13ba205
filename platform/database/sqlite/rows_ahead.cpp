#include "platform/database/sqlite/rows_ahead.h"

#include <utility>

namespace qv::db {
namespace {

// What a value holds besides its bytes, for the bound on a batch.
constexpr size_t kValueBytes = 16;

}  // namespace

RowsAhead::RowsAhead(std::unique_ptr<Connection> reader, const std::string& select,
                     std::vector<FieldType> types, size_t key_columns, int64_t after, int64_t last)
    : reader_(std::move(reader)),
      select_(*reader_, select),
      types_(std::move(types)),
      key_columns_(key_columns),
      after_(after),
      last_(last),
      // The cursor has read the first records itself; from here on a thread pays.
      rows_([this](Row& row) { return Fill(row); },
            {.items_without_thread = 0, .pause = [this] { select_.Reset(); }}) {}

// On the reading thread. The statement is begun again after each pause, from the last rowid read.
ReadAhead<RowsAhead::Row>::Filled RowsAhead::Fill(Row& row) {
  row.error = nullptr;
  try {
    if (!select_.IsUnderWay()) {
      select_.Bind(0, Value(after_));
      select_.Bind(1, Value(last_));
    }
    row.found = select_.Step();
    if (!row.found) return {.bytes = 0, .last = true};
    row.fields.resize(types_.size());
    row.key.resize(key_columns_);
    size_t bytes = 0;
    for (size_t i = 0; i < types_.size(); ++i) {
      select_.Read(static_cast<int>(i), row.fields[i], types_[i]);
      bytes += kValueBytes + row.fields[i].text().size();
    }
    for (size_t i = 0; i < key_columns_; ++i) {
      select_.Read(static_cast<int>(types_.size() + i), row.key[i]);
    }
    after_ = row.key[0].integer();
    return {.bytes = bytes, .last = false};
  } catch (...) {
    select_.Reset();
    row.found = false;
    row.error = std::current_exception();
    return {.bytes = 0, .last = true};
  }
}

}  // namespace qv::db
