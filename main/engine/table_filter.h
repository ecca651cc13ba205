// A table's selection rule as a filter over its records, outside a run.

#pragma once

#include <string_view>

#include "main/engine/condition.h"
#include "main/library/library.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// For text files, worksheets and what a host supplies; an engine table is selected by a query.
//
//   TableFilter filter(library, setup_id, condition_id, table);
//   table.SetFilter(&filter);
class TableFilter : public RecordFilter {
 public:
  // The rule may name fields that have no rows in the library yet. Throws an Error when it is not
  // well formed or names a field that the table lacks.
  TableFilter(const Library& library, std::string_view setup_id, std::string_view condition_id,
              const TransferTable& table);

  bool Accepts(const TransferTable&) override { return condition_.Holds(); }

 private:
  Condition condition_;
};

}  // namespace qv
