#include "main/library/field_uses.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/system/text.h"

namespace qv {
namespace {

bool NamesInList(std::string_view list, int field_order) {
  const std::string item = fmt::format("[{}]", field_order);
  return std::ranges::any_of(Split(list, ","),
                             [&](const std::string& key) { return Trim(key) == item; });
}

bool IsRelationKey(const Library& library, const FieldRow& field) {
  return std::ranges::any_of(
      library.tblRelationships.Where({{&RelationRow::setup_id, field.setup_id}}),
      [&](const RelationRow& relation) {
        return (relation.table_id1 == field.table_id &&
                NamesInList(relation.field_order1, field.field_order)) ||
               (relation.table_id2 == field.table_id &&
                NamesInList(relation.field_order2, field.field_order));
      });
}

bool IsInCondition(const Library& library, const FieldRow& field) {
  return std::ranges::any_of(
      library.tblConditions.Where({{&ConditionRow::setup_id, field.setup_id}}),
      [&](const ConditionRow& term) {
        return (term.table_id == field.table_id && term.field_order == field.field_order) ||
               (!term.literal && term.table_id2 == field.table_id &&
                Trim(term.field_value) == std::to_string(field.field_order));
      });
}

// Field numbers are those of one side, and a calculated field refers to its own side's.
bool IsInCalculation(const Library& library, const FieldRow& field) {
  const std::string reference = fmt::format("{{{}}}", field.field_order);
  const Side side = library.FindTable(field.table_id).value_or(TableRow{}).side();
  return std::ranges::any_of(library.FieldsOf(side, field.setup_id), [&](const FieldRow& row) {
    return row.field_order != field.field_order && Contains(row.field_name, reference);
  });
}

bool IsInIndex(const Library& library, const FieldRow& field) {
  const std::optional<TableRow> table = library.FindTable(field.table_id);
  return table && ContainsNoCase(table->index_expr, field.field_name);
}

}  // namespace

std::vector<std::string> FieldUses(const Library& library, const FieldRow& field) {
  std::vector<std::string> uses;
  if (IsRelationKey(library, field)) uses.emplace_back("a relation key");
  if (IsInCondition(library, field)) uses.emplace_back("a selection rule");
  if (IsInCalculation(library, field)) uses.emplace_back("a calculated field");
  if (IsInIndex(library, field)) uses.emplace_back("an index");
  return uses;
}

bool CarriesData(const Library& library, const FieldRow& field) {
  if (!IsBlank(field.linked_field_alias)) return true;
  return std::ranges::any_of(
      library.tblSourceDetail.Where(
          {{&FieldRow::setup_id, field.setup_id}, {&FieldRow::linked_table_id, field.table_id}}),
      [&](const FieldRow& source) {
        return EqualsNoCase(Trim(source.linked_field_alias), Trim(field.field_alias));
      });
}

}  // namespace qv
