/*
 * Reads tables, fields and indexes through ODBC's catalog calls, and builds the statements that
 * create a table. A description takes its fields from an empty query, then the primary key, then
 * the other indexes, which are checked against both. Creation looks up a server type for each
 * field, makes the table with its key, and adds the remaining indexes one by one. A refused
 * listing of tables throws, while a refused call for keys or indexes only leaves them out.
 */
#include "platform/database/drivers/odbc/odbc_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/database/drivers/odbc/odbc_statement.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// The columns of ODBC's catalog results.
constexpr int kTableName = 2;
// Counted from zero, so one less than ODBC's own numbers, where KEY_SEQ is column 5.
constexpr int kKeyColumn = 3, kKeySequence = 4;
constexpr int kNonUnique = 3, kIndexName = 5, kIndexColumn = 8, kIndexDirection = 9;
constexpr int kTypeName = 0;

// A type of ODBC's, and what follows the server's name for it.
struct TypeChoice {
  SQLSMALLINT type;
  std::string suffix;
};

// The best first.
std::vector<TypeChoice> TypeChoices(const FieldDef& field) {
  switch (field.type) {
    case FieldType::kYesNo:
      return {{SQL_BIT}, {SQL_SMALLINT}};
    case FieldType::kByte:
    case FieldType::kInteger:
      return {{SQL_SMALLINT}, {SQL_INTEGER}};
    case FieldType::kLong:
    case FieldType::kCounter:
      // The largest 64-bit value, 9223372036854775807, has 19 digits, so DECIMAL(19) can stand in
      // for BIGINT.
      if (field.size == kWideLongSize) return {{SQL_BIGINT}, {SQL_DECIMAL, "(19)"}};
      return {{SQL_INTEGER}};
    case FieldType::kCurrency:
      return {{SQL_DECIMAL, "(19,4)"}, {SQL_NUMERIC, "(19,4)"}, {SQL_DOUBLE}};
    case FieldType::kSingle:
      return {{SQL_REAL}, {SQL_DOUBLE}};
    case FieldType::kDouble:
      return {{SQL_DOUBLE}, {SQL_FLOAT}};
    case FieldType::kDate:
      return {{SQL_TYPE_TIMESTAMP}, {SQL_TIMESTAMP}};
    case FieldType::kLongBinary:
      return {{SQL_LONGVARBINARY}, {SQL_VARBINARY}};
    default:
      // Text without a positive size is treated as a memo; a size of 50 gives the server's VARCHAR
      // name followed by (50).
      if (field.type == FieldType::kMemo || field.size <= 0)
        return {{SQL_LONGVARCHAR}, {SQL_WLONGVARCHAR}, {SQL_VARCHAR}};
      return {{SQL_VARCHAR, fmt::format("({})", field.size)}};
  }
}

std::string ServerType(OdbcConnection& connection, const FieldDef& field) {
  for (const TypeChoice& choice : TypeChoices(field)) {
    OdbcStatement types(connection);
    // A driver may succeed with an empty result for a type it lacks, so a row must arrive too.
    // Without one for SQL_BIT, a yes/no field goes on to SQL_SMALLINT.
    if (SQL_SUCCEEDED(SQLGetTypeInfo(types.handle(), choice.type)) && types.Fetch()) {
      // PostgreSQL's driver offers the timestamp that shifts with the time zone.
      return ReplaceAll(types.Get(kTypeName).ToText(), "timestamptz", "timestamp") + choice.suffix;
    }
  }
  throw Error(kOdbcFailed, fmt::format("The data source has no type for field '{}'.", field.name));
}

// Not every driver can tell a table's keys, and the table is usable without them.
void AddPrimaryKey(OdbcConnection& connection, TableDef& def) {
  OdbcStatement keys(connection);
  if (!SQL_SUCCEEDED(
          SQLPrimaryKeys(keys.handle(), nullptr, 0, nullptr, 0, OdbcText(def.name), SQL_NTS)))
    return;
  // Sorted by sequence, so a key over several fields keeps its order however the rows arrive.
  std::map<int64_t, std::string> by_sequence;
  while (keys.Fetch()) {
    const std::string field = keys.Get(kKeyColumn).ToText();
    by_sequence[keys.Get(kKeySequence, FieldType::kLong).ToInteger()] = field;
  }
  IndexDef primary{.name = "PrimaryKey", .primary = true, .unique = true};
  for (const auto& [sequence, field] : by_sequence) primary.fields.push_back({field});
  if (!primary.fields.empty()) def.indexes.push_back(std::move(primary));
}

void AddIndexes(OdbcConnection& connection, TableDef& def) {
  OdbcStatement keys(connection);
  if (!SQL_SUCCEEDED(SQLStatistics(keys.handle(), nullptr, 0, nullptr, 0, OdbcText(def.name),
                                   SQL_NTS, SQL_INDEX_ALL, SQL_QUICK))) {
    return;
  }
  std::map<std::string, IndexDef> by_name;
  while (keys.Fetch()) {
    const bool unique = keys.Get(kNonUnique, FieldType::kLong) == Value(0);
    IndexDef& index = by_name[keys.Get(kIndexName).ToText()];
    index.unique = unique;
    // ODBC sorts these rows by index name and then position, so appending keeps the fields in key
    // order.
    index.fields.push_back(
        {keys.Get(kIndexColumn).ToText(), keys.Get(kIndexDirection) == Value("D")});
  }

  const std::string own_prefix = def.name + "_";
  for (auto& entry : by_name) {  // no structured binding, on which clang-tidy 16 crashes
    const std::string& name = entry.first;
    IndexDef& index = entry.second;
    // ODBC may add a row of statistics on the table itself, which names no column and so fails
    // this test.
    const bool over_fields = std::ranges::all_of(
        index.fields, [&](const IndexField& key) { return def.FindField(key.name).has_value(); });
    // The server's own index behind the primary key comes back here too and would be listed twice.
    const bool is_primary = def.PrimaryIndex() && def.PrimaryIndex()->fields == index.fields;
    // Takes off what CreateServerTable puts before the name: on table Orders, Orders_ByDate
    // becomes ByDate, while an index named otherwise keeps its whole name.
    index.name = name.substr(name.starts_with(own_prefix) ? own_prefix.size() : 0);
    if (over_fields && !is_primary) def.indexes.push_back(std::move(index));
  }
}

std::string KeyList(const OdbcConnection& connection, const TableDef& def, const IndexDef& index) {
  std::vector<std::string> keys;
  for (const IndexField& key : index.fields) {
    // The standard PRIMARY KEY clause takes plain column names, so DESC is written for the other
    // indexes only.
    keys.push_back(connection.Quote(def.fields[def.FieldPosition(key.name)].name) +
                   (key.descending && !index.primary ? " DESC" : ""));
  }
  return Join(keys, ", ");
}

}  // namespace

std::vector<std::string> ServerTables(OdbcConnection& connection) {
  OdbcStatement tables(connection);
  tables.Check(SQLTables(tables.handle(), nullptr, 0, nullptr, 0, nullptr, 0,
                         OdbcText("TABLE,VIEW"), SQL_NTS));
  std::vector<std::string> names;
  while (tables.Fetch()) names.push_back(tables.Get(kTableName).ToText());
  return names;
}

TableDef DescribeServerTable(OdbcConnection& connection, const std::string& table) {
  TableDef def{.name = table};
  {
    // No record satisfies 1 = 0, yet the result still describes its columns. The block closes this
    // statement before the catalog calls open theirs.
    OdbcStatement nothing(connection,
                          fmt::format("SELECT * FROM {} WHERE 1 = 0", connection.Quote(table)));
    nothing.Execute();
    def.fields = nothing.Fields();
  }
  AddPrimaryKey(connection, def);
  AddIndexes(connection, def);
  return def;
}

void CreateServerTable(OdbcConnection& connection, const TableDef& def) {
  std::vector<std::string> items;
  for (const FieldDef& field : def.fields) {
    items.push_back(connection.Quote(field.name) + " " + ServerType(connection, field));
  }
  if (const IndexDef* primary = def.PrimaryIndex()) {
    // Some servers refuse a key column that may be null. Here items still matches def.fields
    // position for position, so a field's position finds its text.
    for (const IndexField& key : primary->fields) items[def.FieldPosition(key.name)] += " NOT NULL";
    items.push_back(fmt::format("PRIMARY KEY ({})", KeyList(connection, def, *primary)));
  }
  const std::string table = connection.Quote(def.name);
  connection.Run(fmt::format("CREATE TABLE {} ({})", table, Join(items, ", ")));

  for (const IndexDef& index : def.indexes) {
    if (index.primary) continue;
    connection.Run(fmt::format("CREATE {}INDEX {} ON {} ({})", index.unique ? "UNIQUE " : "",
                               connection.Quote(def.name + "_" + index.name), table,
                               KeyList(connection, def, index)));
  }
}

}  // namespace qv::db
