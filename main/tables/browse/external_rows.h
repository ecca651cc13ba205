// The rows of a text file, a worksheet or a table that the host supplies. They are only read.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "main/tables/browse/row_source.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

struct ExternalView {
  TableDescription table;
  FieldHeader fields;  // as OpenTables::OpenForReading takes them
  FieldHeader columns;
  std::function<std::unique_ptr<RecordFilter>(const TransferTable&)> make_filter;  // or none
};

// It notes where each page begins as it passes, so that going back costs one page's reading.
class ExternalRows final : public RowSource {
 public:
  ExternalRows(OpenTables& tables, ExternalView view);

  // After telling the user that the table cannot be opened, it throws Abandoned.
  std::vector<ShownRow> ReadPage(int64_t page) override;
  void Close() override { reading_.reset(); }

  // Whether a line that has been shown holds a zero byte.
  bool met_binary() const { return met_binary_; }

 private:
  class Reading;

  OpenTables& tables_;
  const ExternalView view_;
  std::shared_ptr<Reading> reading_;  // shared with a read under way, which a host can interrupt
  std::vector<int> positions_;
  int64_t host_count_ = 0;
  bool met_binary_ = false;
};

}  // namespace qv
