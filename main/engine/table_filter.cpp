#include "main/engine/table_filter.h"

#include <optional>
#include <string>
#include <utility>

namespace qv {
namespace {

int PositionIn(const TransferTable& table, const Library& library, std::string_view setup_id,
               const FieldReference& field) {
  if (field.field_order == 0) return table.FieldPosition(field.temp_field_name);

  const std::optional<FieldRow> row = library.FindField(field.side, setup_id, field.field_order);
  if (row) return table.FieldPosition(row->field_name);

  // The fields of a table that is not saved yet are numbered as they stand.
  const bool is_column =
      field.field_order > 0 && std::cmp_less_equal(field.field_order, table.fields().size());
  return is_column ? field.field_order - 1 : table.FieldPosition(std::to_string(field.field_order));
}

}  // namespace

TableFilter::TableFilter(const Library& library, std::string_view setup_id,
                         std::string_view condition_id, const TransferTable& table) {
  const auto find = [&](const FieldReference& field) -> Operand {
    const int position = PositionIn(table, library, setup_id, field);
    return {[&table, position]() -> const Value& { return table.dvFv(position); },
            ValueType(table.fields()[position].Type, table.description())};
  };
  condition_ = Condition(FillConditionsArray(library, setup_id, condition_id), find);
}

}  // namespace qv
