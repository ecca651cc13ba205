/*
 * Builds and edits flat lists for combo boxes in which a heading for each table is followed by
 * that table's fields. One builder takes the library's outline, the other a given set of fields
 * for a filter. IncludeField and ComparableFields depend on that order and on is_heading to see
 * where a table's group begins and ends.
 */
#include "main/tables/rules/combo_fields.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "main/tables/rules/outline.h"
#include "platform/system/text.h"

namespace qv {
namespace {

enum class Kind { kNumber, kDate, kText };

Kind KindOf(db::FieldType type) {
  if (type == db::FieldType::kDate) return Kind::kDate;
  // This relies on the order of FieldType: whatever stands before kDate is a number, so a type
  // added there becomes one too.
  return type < db::FieldType::kDate || type == db::FieldType::kCounter ? Kind::kNumber
                                                                        : Kind::kText;
}

// Whatever its type, a field that is read by a date order gives dates.
Kind KindOf(const FieldRow& field) {
  const std::string& order = field.source_date_order;
  return IsBlank(order) || EqualsNoCase(order, "<None>") ? KindOf(field.field_type) : Kind::kDate;
}

// IncludeField finds a group by comparing whole entries with a heading made here, so all headings
// must be built in this one way.
ComboField Heading(const std::string& table_id, const std::string& alias, Side side) {
  return {.text = Upper(alias) + "...",
          .is_heading = true,
          .TableAlias = alias,
          .side = side,
          .row = {.table_id = table_id}};
}

}  // namespace

ComboFields FieldsFillCombo(Library& library, std::string_view setup_id, Side side) {
  std::map<int, FieldRow> rows;
  // The outline supplies order and text but not the rows, so these are looked up by field_order.
  // Of two rows with the same order the later one stays.
  for (const FieldRow& row : library.FieldsOf(side, setup_id)) rows[row.field_order] = row;

  ComboFields list;
  for (const OutlineTable& table : OutlineLines(library, setup_id, side)) {
    const std::string alias =
        library.tblTables.Get({{&TableRow::table_id, table.table_id}}).table_alias;
    list.push_back(Heading(table.table_id, alias, side));
    for (const OutlineField& field : table.fields) {
      list.push_back(
          {.text = field.text, .TableAlias = alias, .side = side, .row = rows[field.field_order]});
    }
  }
  return list;
}

ComboFields FieldsFilterFillCombo(const std::string& table_id, const std::string& table_alias,
                                  std::span<const FieldRow> fields) {
  ComboFields list = {Heading(table_id, table_alias, Side::kSource)};
  for (const FieldRow& field : fields) {
    if (field.calculated) continue;
    ComboField& entry = list.emplace_back(
        ComboField{.text = field.field_alias, .TableAlias = table_alias, .row = field});
    entry.row.table_id = table_id;
    entry.row.source_date_order.clear();  // a query sees the values as they are stored
  }
  return list;
}

void IncludeField(ComboFields& list, const ComboField& field) {
  if (std::ranges::count(list, field) > 0) return;
  const ComboField heading = Heading(field.row.table_id, field.TableAlias, field.side);
  if (std::ranges::count(list, heading) == 0) list.push_back(heading);
  // The search runs after the possible push_back, which can invalidate iterators. Starting behind
  // the heading lets find_if stop at the next one, so in "A..., x, B..." a new field of A lands
  // after x.
  const auto first_field = std::ranges::find(list, heading) + 1;
  list.insert(std::ranges::find_if(first_field, list.end(), &ComboField::is_heading), field);
}

ComboFields ComparableFields(const ComboFields& list, db::FieldType type) {
  ComboFields comparable;
  std::ranges::copy_if(list, std::back_inserter(comparable), [&](const ComboField& entry) {
    // Headings stay even when no field below them fits. For a large type nothing else is left.
    return entry.is_heading || (!db::IsLarge(type) && KindOf(entry.row) == KindOf(type));
  });
  return comparable;
}

std::vector<std::string> LinesOf(const ComboFields& list) {
  std::vector<std::string> lines;
  std::ranges::transform(list, std::back_inserter(lines), &ComboField::text);
  return lines;
}

}  // namespace qv
