#include "platform/database/sqlite/layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/database/errors.h"
#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/declarations.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

template <class Item, class Spell>
std::string Listed(const std::vector<Item>& items, std::string_view separator, Spell spell) {
  std::vector<std::string> texts;
  for (const Item& item : items) texts.push_back(std::invoke(spell, item));
  return Join(texts, separator);
}

bool Mentions(std::string_view type, std::initializer_list<std::string_view> parts) {
  return std::ranges::any_of(parts, [&](auto part) { return ContainsNoCase(type, part); });
}

void ReadColumns(Connection& connection, Layout& layout) {
  Statement columns(connection,
                    "SELECT name, type, dflt_value NOTNULL OR hidden, pk "
                    "FROM pragma_table_xinfo(?) WHERE hidden <> 1",
                    {layout.def.name});
  while (columns.Step()) {
    const std::string type = columns.Text(1);
    const FieldDef& field = layout.def.fields.emplace_back(DeclaredField(columns.Text(0), type));
    const bool untyped = type.empty() || EqualsNoCase(type, "ANY");
    layout.columns.push_back({
        .name = SqliteName(field.name),
        .fills_itself = columns.Integer(2) != 0,
        .is_counter = (field.attributes & kAutoIncrement) != 0,
        .in_primary_key = columns.Integer(3) != 0,
        .true_is_one = StartsWithNoCase(type, "BOOL"),
        .untyped = untyped,
        .converts_numerals = !untyped && !Mentions(type, {"CHAR", "CLOB", "TEXT", "BLOB"}),
    });
  }
}

// None for an index over an expression.
std::vector<Term> ReadTerms(Connection& connection, const TableDef& def, const std::string& index) {
  std::vector<Term> terms;
  Statement keys(connection, "SELECT name, coll, desc FROM pragma_index_xinfo(?) WHERE key",
                 {index});
  while (keys.Step()) {
    const auto field = std::ranges::find(def.fields, keys.Text(0), &FieldDef::name);
    if (field == def.fields.end()) return {};
    terms.push_back({SqliteName(field->name), static_cast<int>(field - def.fields.begin()),
                     Upper(keys.Text(1)), keys.Integer(2) != 0});
  }
  return terms;
}

void AddIndex(Layout& layout, IndexDef index, std::vector<Term> terms) {
  for (const Term& term : terms) {
    index.fields.push_back({layout.def.fields[term.field].name, term.descending});
  }
  const auto place = index.primary ? 0 : std::ssize(layout.indexes);
  layout.def.indexes.insert(layout.def.indexes.begin() + place, std::move(index));
  layout.indexes.insert(layout.indexes.begin() + place, std::move(terms));
}

void ReadIndexes(Connection& connection, Layout& layout, const std::string& primary_name) {
  Statement indexes(connection,
                    "SELECT name, `unique`, origin = 'pk' FROM pragma_index_list(?) "
                    "WHERE NOT partial ORDER BY seq DESC",
                    {layout.def.name});
  while (indexes.Step()) {
    const bool primary = indexes.Integer(2) != 0;
    const auto name = primary ? primary_name : ShownIndexName(layout.def.name, indexes.Text(0));
    std::vector<Term> terms = ReadTerms(connection, layout.def, indexes.Text(0));
    if (!name || terms.empty()) continue;
    AddIndex(layout, {.name = *name, .primary = primary, .unique = indexes.Integer(1) != 0},
             std::move(terms));
  }
}

// A primary key that has no index of its own is the rowid under another name.
void AddRowidIndex(Layout& layout, const std::string& name, bool counts) {
  const auto column = std::ranges::find_if(layout.columns, &Column::in_primary_key);
  if (column == layout.columns.end() || layout.def.PrimaryIndex()) return;
  const auto field = static_cast<int>(column - layout.columns.begin());
  layout.rowid_field = field;
  column->fills_itself = true;
  if (counts) layout.def.fields[field].attributes |= kAutoIncrement;
  AddIndex(layout, {.name = name, .primary = true, .unique = true}, {{column->name, field}});
}

std::string RowidName(const TableDef& def) {
  for (const char* name : {"_rowid_", "rowid"}) {
    if (!def.FindField(name)) return name;
  }
  return "oid";
}

}  // namespace

Layout ReadLayout(Connection& connection, const std::string& table) {
  Statement entry(connection,
                  "SELECT type = 'view', sql FROM sqlite_schema "
                  "WHERE name = ? AND type IN ('table', 'view')",
                  {table});
  if (!entry.Step()) throw TableNotFound(table);
  Layout layout{
      .def = {.name = table}, .name = SqliteName(table), .is_view = entry.Integer(0) != 0};
  ReadColumns(connection, layout);
  if (layout.is_view) return layout;

  const std::string declaration = entry.Text(1);
  ReadIndexes(connection, layout, PrimaryKeyName(declaration));
  layout.has_rowid = connection.Ask("SELECT wr FROM pragma_table_list(?)", {table}) == Value(0);
  if (layout.has_rowid) {
    AddRowidIndex(layout, PrimaryKeyName(declaration),
                  ContainsNoCase(declaration, "AUTOINCREMENT"));
    layout.key = {{RowidName(layout.def)}};
  } else {
    layout.key = layout.indexes.at(0);
  }
  return layout;
}

std::optional<int64_t> HighestRowid(Connection& connection, const Layout& layout) {
  const Value highest =
      connection.Ask(fmt::format("SELECT max({}) FROM {}", KeyColumns(layout), layout.name));
  return highest.IsMissing() ? std::nullopt : std::optional(highest.integer());
}

std::string SelectRecords(const Layout& layout) {
  return fmt::format("SELECT {}, {} FROM {}", Listed(layout.columns, ", ", &Column::name),
                     KeyColumns(layout), layout.name);
}

std::string KeyColumns(const Layout& layout) { return Listed(layout.key, ", ", &Term::column); }

std::string KeyEquals(const Layout& layout) {
  return Listed(layout.key, " AND ", [](const Term& term) { return term.Collated() + " = ?"; });
}

std::string OrderBy(const std::vector<Term>& order) {
  return "ORDER BY " + Listed(order, ", ", [](const Term& term) {
           return term.Collated() + (term.descending ? " DESC" : "");
         });
}

}  // namespace qv::db
