// The rows of a table that the engine opens, of any kind that it has a driver for.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/tables/browse/editable_rows.h"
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

class EngineRows final : public EditableRows {
 public:
  explicit EngineRows(RowQuery query);

  std::vector<ShownRow> ReadPage(int64_t page) override;
  void Close() override;

  bool updatable() const override { return updatable_; }
  std::string WholeText(const SeenRow& row, int column) override;
  void Save(const RowDraft& draft) override;
  void Delete(const SeenRow& row) override;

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
