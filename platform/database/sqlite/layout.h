// What a table of a SQLite file looks like, beyond what its definition says.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/connection.h"
#include "platform/database/table_def.h"

namespace qv::db {

struct Column {
  std::string name;           // quoted
  bool fills_itself = false;  // it has a default or is computed
  bool is_counter = false;    // one that SQLite does not fill
  bool in_primary_key = false;
  bool true_is_one = false;        // a Yes/No as other programs declare it
  bool untyped = false;            // it keeps numbers and texts as they come
  bool converts_numerals = false;  // it stores a text that spells a number as that number
};

// One term of an order of the records.
struct Term {
  std::string Collated() const { return column + " COLLATE " + SqliteName(collation); }

  std::string column;  // quoted
  int field = -1;      // none for the rowid
  std::string collation = "BINARY";
  bool descending = false;
};

struct Layout {
  TableDef def;
  std::string name;  // quoted
  bool is_view = false;
  std::vector<Column> columns;
  std::vector<std::vector<Term>> indexes;  // as those of the definition

  // What tells one record from another: the rowid, or in a table without one the primary key.
  std::vector<Term> key;
  bool has_rowid = false;
  std::optional<int> rowid_field;  // an INTEGER PRIMARY KEY
};

// `table` is spelt as the file has it.
Layout ReadLayout(Connection& connection, const std::string& table);

// None for an empty table.
std::optional<int64_t> HighestRowid(Connection& connection, const Layout& layout);

// Pieces of statements. SelectRecords gives a column for each field, and then those of the key.
std::string SelectRecords(const Layout& layout);
std::string KeyColumns(const Layout& layout);
std::string KeyEquals(const Layout& layout);  // with a parameter for each column
std::string OrderBy(const std::vector<Term>& order);

}  // namespace qv::db
