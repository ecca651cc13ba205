// A field as the Table Structure dialog holds it, and its other forms.

#pragma once

#include <span>
#include <string>
#include <vector>

#include "main/library/field_rows.h"
#include "main/library/rows.h"
#include "main/tables/table/table_description.h"
#include "platform/database/table_def.h"

namespace qv {

// The order numbers leave room to put a field between two others.
inline constexpr int kOrderStep = 10;

struct StructureRow {
  std::string name;  // without square brackets
  std::string alias;
  db::FieldType type = db::FieldType::kText;
  std::string type_name;  // the driver's
  int size = 0;
  std::string size_text;  // the driver's name for the size, or the number
  int decimals = 0;
  int order = 0;
  bool include = true;

  int start_pos = 0;
  bool pinned = false;  // the start does not follow from the fields before it

  int key_place = 0;  // in the primary index, from 1
  bool descending = false;

  int field_order = 0;        // of the library's row; 0 for a field that has none yet
  std::string queried_alias;  // as the rules of the table's query last knew it
};

using StructureRows = std::vector<StructureRow>;

// For a field whose table does not say: two, unless the type holds whole numbers.
int UsualDecimals(db::FieldType type);

// Neither gives the names of the type and the size, which are a driver's.
StructureRows RowsOf(const FieldHeader& fields);
// Without the calculated fields.
StructureRows RowsOf(std::span<const FieldRow> fields, Side side);

FieldHeaderEntry AsHeaderEntry(const StructureRow& row);
std::vector<FieldRow> AsFieldRows(const StructureRows& rows, const TableRow& table);

// The primary index that the rows' key places make up, and the way back.
std::vector<db::IndexField> KeyOf(const StructureRows& rows);
void MarkKey(StructureRows& rows, const std::vector<db::IndexField>& key);

}  // namespace qv
