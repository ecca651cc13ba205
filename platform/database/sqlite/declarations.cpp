/*
 * Writes the SQL that creates a table and its indexes from a TableDef, and reads SQLite's stored
 * declarations back into the engine's terms. kTypeNames serves both ways, searched by type for
 * writing and by pattern for reading. The readers of names rely on how the writers spell them:
 * ShownIndexName on the prefixes, PrimaryKeyName on the line breaks and quotes of
 * CreateTableStatements.
 */
#include "platform/database/sqlite/declarations.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/database/sql/translator.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// SMALLINT has to stand before *INT*, which fits it too, and the first row of each type must be
// free of asterisks, since DeclaredType writes its pattern out as it is.
struct TypeName {
  std::string_view pattern;
  FieldType type;
  int size = 0;
};

// The first that fits a declaration holds, and the first of each type is the one we write.
constexpr TypeName kTypeNames[] = {
    {"YESNO", FieldType::kYesNo},        {"BOOL*", FieldType::kYesNo},
    {"BIT", FieldType::kYesNo},          {"BYTE", FieldType::kByte},
    {"SMALLINT", FieldType::kInteger},   {"TINYINT", FieldType::kInteger},
    {"SHORT", FieldType::kInteger},      {"LONG", FieldType::kLong},
    {"COUNTER", FieldType::kCounter},    {"*INT*", FieldType::kLong, kWideLongSize},
    {"CURRENCY", FieldType::kCurrency},  {"MONEY", FieldType::kCurrency},
    {"SINGLE", FieldType::kSingle},      {"DOUBLE", FieldType::kDouble},
    {"DOUBLE*", FieldType::kDouble},     {"REAL", FieldType::kDouble},
    {"FLOAT*", FieldType::kDouble},      {"NUM*", FieldType::kDouble},
    {"DEC*", FieldType::kDouble},        {"DATETIME", FieldType::kDate},
    {"DATE", FieldType::kDate},          {"TIMESTAMP*", FieldType::kDate},
    {"LONGTEXT", FieldType::kMemo},      {"MEMO*", FieldType::kMemo},
    {"*CLOB", FieldType::kMemo},         {"BLOB", FieldType::kLongBinary},
    {"*BINARY", FieldType::kLongBinary},
};

constexpr std::string_view kCounterIndexPrefix = "counter#";
constexpr std::string_view kConstraint = "CONSTRAINT \"";
constexpr std::string_view kPrimaryKey = "\" PRIMARY KEY";

std::string Quoted(std::string_view name) { return Enclose(name, "\""); }

bool IsCounter(const FieldDef& field) {
  return field.type == FieldType::kCounter ||
         (field.type == FieldType::kLong && (field.attributes & kAutoIncrement));
}

std::string DeclaredType(const FieldDef& field) {
  // Asked first, because DeclaredField turns a counter into a kLong with kAutoIncrement, which
  // would otherwise be written as LONG.
  if (IsCounter(field)) return "COUNTER";
  if (field.type == FieldType::kLong && field.size == kWideLongSize) return "BIGINT";
  const auto named = std::ranges::find(kTypeNames, field.type, &TypeName::type);
  if (named != std::end(kTypeNames)) return std::string(named->pattern);
  return field.size > 0 ? fmt::format("VARCHAR({})", field.size) : "TEXT";
}

std::string KeyList(const TableDef& def, const IndexDef& index) {
  std::vector<std::string> keys;
  for (const IndexField& key : index.fields) {
    keys.push_back(Quoted(def.fields[def.FieldPosition(key.name)].name) +
                   (key.descending ? " DESC" : ""));
  }
  return Join(keys, ", ");
}

bool IsInPrimaryKey(const TableDef& def, int field) {
  const IndexDef* primary = def.PrimaryIndex();
  return primary && std::ranges::any_of(primary->fields, [&](const IndexField& key) {
           return def.FindField(key.name) == field;
         });
}

}  // namespace

// Tries the part before the parenthesis against the patterns: DECIMAL(10,2) is cut to DECIMAL,
// fits DEC* and becomes a double, its numbers ignored. What fits none, also an empty declaration,
// is text, with the number after the parenthesis as its size, or 0 without one.
FieldDef DeclaredField(std::string name, std::string_view declared_type) {
  const size_t parenthesis = declared_type.find('(');
  const std::string_view bare = Trim(declared_type.substr(0, parenthesis));
  for (const TypeName& known : kTypeNames) {
    if (!MatchesWildcard(bare, known.pattern)) continue;
    const int size = FieldTypeSize(known.type, known.size);
    if (known.type == FieldType::kCounter) return {name, FieldType::kLong, size, kAutoIncrement};
    return {name, known.type, size};
  }
  const int size =
      parenthesis == std::string_view::npos ? 0 : IntVal(declared_type.substr(parenthesis + 1));
  return {name, FieldType::kText, std::max(size, 0)};
}

// NOCASE is built into SQLite, so the file needs no collation of ours; it ignores case for the
// letters A to Z only.
std::string ColumnDeclaration(const FieldDef& field) {
  const bool is_text = field.type == FieldType::kText || field.type == FieldType::kMemo;
  return fmt::format("{} {}{}", Quoted(field.name), DeclaredType(field),
                     is_text ? " COLLATE NOCASE" : "");
}

std::string CreateTableStatements(const TableDef& def, std::string_view name) {
  std::vector<std::string> items;
  std::string counter_indexes;
  for (const FieldDef& field : def.fields) {
    std::string item = ColumnDeclaration(field);
    // SQLite lets nulls into an ordinary table's primary key unless told otherwise. The count of
    // items is this field's position, as each field before it has added one.
    if (IsInPrimaryKey(def, static_cast<int>(items.size()))) item += " NOT NULL";
    if (field.type == FieldType::kYesNo) item += " DEFAULT 0";
    items.push_back(std::move(item));
    // A counter's next value is found through an index, whose name the old table must not have.
    if (IsCounter(field)) {
      counter_indexes += fmt::format("CREATE INDEX \"{}{:08x}\" ON {} ({});", kCounterIndexPrefix,
                                     std::random_device()(), Quoted(name), Quoted(field.name));
    }
  }
  if (const IndexDef* primary = def.PrimaryIndex()) {
    items.push_back(fmt::format("CONSTRAINT {} PRIMARY KEY ({})", Quoted(primary->name),
                                KeyList(def, *primary)));
  }
  return fmt::format("CREATE TABLE {} (\n  {}\n);{}", Quoted(name), Join(items, ",\n  "),
                     counter_indexes);
}

std::string CreateIndexStatements(const TableDef& def) {
  std::string statements;
  for (const IndexDef& index : def.indexes) {
    if (index.primary) continue;
    // Index names are shared by a whole SQLite database, so the table's name goes in front: ByDate
    // of Orders is stored as Orders.ByDate. The table must already bear def.name when these
    // statements run.
    statements +=
        fmt::format("CREATE {}INDEX {} ON {} ({});", index.unique ? "UNIQUE " : "",
                    Quoted(def.name + "." + index.name), Quoted(def.name), KeyList(def, index));
  }
  return statements;
}

// Undoes the prefix of CreateIndexStatements: in the table Orders, Orders.ByDate shows as ByDate.
// A name without the prefix shows unchanged, and a counter's index gives nothing, so that it stays
// hidden.
std::optional<std::string> ShownIndexName(std::string_view table, std::string_view stored_name) {
  if (stored_name.starts_with(kCounterIndexPrefix)) return std::nullopt;
  const std::string prefix = fmt::format("{}.", table);
  return std::string(stored_name.substr(stored_name.starts_with(prefix) ? prefix.size() : 0));
}

// Searches from the end, where the constraint stands. In CONSTRAINT "My""Key" PRIMARY KEY the text
// between the outer quotes is My""Key, and the name therefore My"Key. A statement laid out
// otherwise gives PrimaryKey.
std::string PrimaryKeyName(std::string_view create_statement) {
  const size_t end = create_statement.rfind(kPrimaryKey);
  const size_t start = create_statement.rfind(fmt::format("\n  {}", kConstraint), end);
  if (end == std::string_view::npos || start == std::string_view::npos) return "PrimaryKey";
  std::string_view name = create_statement.substr(0, end);
  name.remove_prefix(std::min(name.find('"', start) + 1, name.size()));
  return ReplaceAll(name, "\"\"", "\"");
}

}  // namespace qv::db
