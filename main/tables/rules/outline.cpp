/*
 * Reads the field rows of one side of a setup, sorts them, groups them by table and returns the
 * tables by alias. Sorting comes before grouping, so each table's fields keep the chosen order. It
 * also writes: rows of a table that is gone are deleted.
 */
#include "main/tables/rules/outline.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "main/common/conversions.h"
#include "main/library/field_rows.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool Precedes(std::string_view a, std::string_view b) { return CompareNoCase(a, b) < 0; }

}  // namespace

std::vector<OutlineTable> OutlineLines(Library& library, std::string_view setup_id, Side side) {
  const std::optional<SetupRow> setup = library.FindSetup(setup_id);
  std::vector<FieldRow> rows = library.FieldsOf(side, setup_id);
  if (setup && setup->sort_fields != 0) {
    std::ranges::stable_sort(rows, Precedes, &FieldRow::field_alias);
  } else {
    std::ranges::stable_sort(rows, {}, &FieldRow::physical_order);
  }
  std::map<std::string, std::vector<OutlineField>> fields_by_table;
  for (const FieldRow& row : rows) {
    // The entry is made even for a field that is not included, so that a lost table with only such
    // fields is still noticed below.
    std::vector<OutlineField>& fields = fields_by_table[row.table_id];
    if (row.include) fields.push_back({CapitalizeWords(row.field_alias), row.field_order});
  }

  std::vector<OutlineTable> outline;
  for (auto& [table_id, fields] : fields_by_table) {
    const std::optional<TableRow> table = library.FindTable(table_id);
    if (!table) {
      DeleteFieldsOfLostTable(library, table_id);
    } else if (!fields.empty()) {
      outline.push_back(
          {CapitalizeWords(table->table_alias), table_id, table->expanded, std::move(fields)});
    }
  }
  std::ranges::stable_sort(outline, Precedes, &OutlineTable::text);
  return outline;
}

}  // namespace qv
