// The rows of an engine table, which are the only ones that a grid can change.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/tables/browse/row_source.h"
#include "platform/database/database.h"
#include "platform/database/table.h"
#include "platform/system/error.h"

namespace qv {

struct RowQuery {
  std::function<std::shared_ptr<db::Database>()> open_database;
  std::string table;
  FieldHeader columns;
  db::Sql where;
  std::string order_by;
  std::map<std::string, Value> presets;  // for the fields of a new record that are not shown
};

// A record as the user saw it. Its number alone could by now be another record's.
struct SeenRow {
  int64_t number = 0;
  ShownRow cells;
};

// What the user has typed into one row and not yet saved.
struct RowDraft {
  std::optional<SeenRow> row;        // none for a new record
  std::map<int, std::string> texts;  // by column; an empty one is a null
};

// A text that its field cannot store as it is.
struct RefusedValue : Error {
  RefusedValue(const Error& error, int column) : Error(error), column(column) {}

  int column;
};

class EngineRows final : public RowSource {
 public:
  explicit EngineRows(RowQuery query);

  std::vector<ShownRow> ReadPage(int64_t page) override;
  void Close() override;

  bool updatable() const { return updatable_; }

  // These throw db::kDataChanged when the row is no longer what the user saw. A failure writes
  // nothing.
  std::string WholeText(const SeenRow& row, int column);
  void Save(const RowDraft& draft);
  void Delete(const SeenRow& row);

 private:
  void Open();
  void StandOn(const SeenRow& row);
  ShownRow CurrentRow() const;
  void Set(int column, const std::string& text);

  const RowQuery query_;
  std::shared_ptr<db::Database> database_;
  std::unique_ptr<db::Table> cursor_;
  std::vector<int> positions_;
  bool updatable_ = false;
};

}  // namespace qv
