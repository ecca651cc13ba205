// A record set that holds its rows as they were when it was opened, and no lock.

#pragma once

#include <utility>

#include "platform/database/row_spool.h"
#include "platform/database/table.h"

namespace qv::db {

class Snapshot final : public Table {
 public:
  Snapshot(TableDef def, RowSpool rows) : Table(std::move(def)), rows_(std::move(rows)) {
    MoveFirst();
  }

  bool updatable() const override { return false; }
  int64_t RecordCount() override { return rows_.size(); }

  bool MoveFirst() override { return MoveToRow(0); }
  bool MoveNext() override { return HasRecord() && MoveToRow(row_ + 1); }
  bool MoveToRow(int64_t row) override {
    if (row < 0 || row >= rows_.size()) return Arrive(false);
    rows_.Read(row, record());
    row_ = row;
    return Arrive(true);
  }

  Bookmark bookmark() const override { return row_; }
  bool MoveTo(Bookmark bookmark) override { return MoveToRow(bookmark); }

 private:
  RowSpool rows_;
  int64_t row_ = 0;
};

}  // namespace qv::db
