#include "platform/database/sqlite/results.h"

#include <utility>
#include <vector>

#include "platform/database/snapshot.h"
#include "platform/database/sqlite/declarations.h"

namespace qv::db {
namespace {

// The narrowest type that holds the value and those that the field's type was chosen for.
FieldType Widened(FieldType type, const Value& value) {
  if (value.IsMissing()) return type;
  const FieldType own = value.kind() == Value::Kind::kInteger ? FieldType::kLong
                        : value.IsNumber()                    ? FieldType::kDouble
                        : value.IsBinary()                    ? FieldType::kLongBinary
                                                              : FieldType::kText;
  if (type == FieldType::kNone || type == own) return own;
  return IsNumeric(type) && IsNumeric(own) ? FieldType::kDouble : FieldType::kText;
}

}  // namespace

// The columns are described after the first step: a statement that was prepared before a change of
// the schema is prepared again by that step, and only then describes the columns as they are now.
std::unique_ptr<Table> TakeSnapshot(Statement select, std::string name) {
  const bool has_row = select.Step();
  TableDef def{.name = std::move(name)};
  std::vector<int> computed;
  for (int i = 0; i < sqlite3_column_count(select.handle()); ++i) {
    const char* column = sqlite3_column_name(select.handle(), i);
    const char* type = sqlite3_column_decltype(select.handle(), i);
    def.fields.push_back(type ? DeclaredField(column, type) : FieldDef{column, FieldType::kNone});
    if (!type) computed.push_back(i);
  }

  RowSpool rows;
  std::vector<Value> row(def.fields.size());
  for (bool more = has_row; more; more = select.Step()) {
    for (int i = 0; i < std::ssize(row); ++i) select.Read(i, row[i], def.fields[i].type);
    for (const int i : computed) def.fields[i].type = Widened(def.fields[i].type, row[i]);
    rows.Append(row);
  }

  for (const int i : computed) {
    FieldDef& field = def.fields[i];
    if (field.type == FieldType::kNone) field.type = FieldType::kText;
    if (IsNumeric(field.type)) field.size = FieldTypeSize(field.type, kWideLongSize);
  }
  return std::make_unique<Snapshot>(std::move(def), std::move(rows));
}

RowSpool TakeBookmarks(Statement select) {
  RowSpool bookmarks;
  while (select.Step()) {
    const Value bookmark = select.Integer(0);
    bookmarks.Append({&bookmark, 1});
  }
  return bookmarks;
}

}  // namespace qv::db
