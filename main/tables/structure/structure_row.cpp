#include "main/tables/structure/structure_row.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "main/common/tokens.h"
#include "platform/system/text.h"

namespace qv {
namespace {

db::FieldType RowType(db::FieldType type, int attributes) {
  return attributes & db::kAutoIncrement ? db::FieldType::kCounter : type;
}

int AttributesOf(const StructureRow& row) {
  return row.type == db::FieldType::kCounter ? db::kAutoIncrement : 0;
}

int NextOrder(const StructureRows& rows) { return static_cast<int>(rows.size() + 1) * kOrderStep; }

}  // namespace

int UsualDecimals(db::FieldType type) {
  return type >= db::FieldType::kCurrency && type <= db::FieldType::kDouble ? 2 : 0;
}

StructureRows RowsOf(const FieldHeader& fields) {
  StructureRows rows;
  for (const FieldHeaderEntry& field : fields) {
    rows.push_back({.name = std::string(Unbracketed(field.Name)),
                    .alias = std::string(Unbracketed(field.Name)),
                    .type = RowType(field.Type, field.Attributes),
                    .size = field.Size,
                    .decimals = field.Decimals,
                    .order = NextOrder(rows),
                    .start_pos = field.StartPos});
  }
  return rows;
}

StructureRows RowsOf(std::span<const FieldRow> fields, Side side) {
  StructureRows rows;
  for (const FieldRow& field : fields) {
    if (field.calculated) continue;
    rows.push_back(
        {.name = std::string(Unbracketed(field.field_name)),
         .alias = field.field_alias,
         .type = RowType(field.field_type, field.field_attributes),
         .size = field.field_size,
         .decimals = side == Side::kDestination ? field.decimal : UsualDecimals(field.field_type),
         .order = NextOrder(rows),
         .include = field.include,
         .start_pos = field.field_start_pos,
         .field_order = field.field_order});
  }
  return rows;
}

FieldHeaderEntry AsHeaderEntry(const StructureRow& row) {
  return {.Name = row.name,
          .Alias = row.alias,
          .Type = row.type,
          .Size = row.size,
          .Decimals = row.decimals,
          .StartPos = row.start_pos,
          .Attributes = AttributesOf(row)};
}

std::vector<FieldRow> AsFieldRows(const StructureRows& rows, const TableRow& table) {
  std::vector<FieldRow> fields;
  for (const StructureRow& row : rows) {
    fields.push_back({.setup_id = table.setup_id,
                      .table_id = table.table_id,
                      .field_order = row.field_order,
                      .physical_order = row.order,
                      .field_name = fmt::format("[{}]", row.name),
                      .field_alias = std::string(Trim(row.alias)),
                      .field_type = row.type,
                      .field_size = row.size,
                      .field_attributes = AttributesOf(row),
                      .field_start_pos = row.start_pos,
                      .include = row.include,
                      .decimal = table.destination_table ? row.decimals : 0});
  }
  return fields;
}

std::vector<db::IndexField> KeyOf(const StructureRows& rows) {
  std::map<int, db::IndexField> by_place;
  for (const StructureRow& row : rows) {
    if (row.key_place > 0) by_place[row.key_place] = {row.name, row.descending};
  }
  std::vector<db::IndexField> key;
  for (const auto& [place, field] : by_place) key.push_back(field);
  return key;
}

void MarkKey(StructureRows& rows, const std::vector<db::IndexField>& key) {
  for (StructureRow& row : rows) {
    const auto field = std::ranges::find_if(
        key, [&](const db::IndexField& each) { return EqualsNoCase(each.name, row.name); });
    row.key_place = field == key.end() ? 0 : static_cast<int>(field - key.begin()) + 1;
    row.descending = field != key.end() && field->descending;
  }
}

}  // namespace qv
