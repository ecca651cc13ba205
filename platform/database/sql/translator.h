// Turns the engine's dialect into the SQL of SQLite or of an ODBC server. The statement is written
// anew from its tokens: every name is quoted, every text and date becomes a parameter, and only the
// dialect's own keywords and functions pass.

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/database.h"
#include "platform/system/value.h"

namespace qv::db {

// The collations that a translation for SQLite relies on. No file ever refers to them.
inline constexpr char kTextCollation[] = "any_case";
inline constexpr char kDateCollation[] = "by_date";

// A table that a statement names.
struct TableUse {
  std::string name;   // in the translation
  std::string table;  // in its database
  std::string file;   // from IN 'file' 'connect'; empty for the statement's own database
  std::string connect;
};

// A select of plain fields from one table, each of whose rows therefore is one record.
struct PlainSelect {
  std::vector<std::string> fields;  // none for *
  std::string from;                 // the translation from its FROM to the end
  bool filtered = false;
  bool ordered = false;
};

struct Translation {
  bool UsesOtherDatabases() const;

  std::string text;
  std::vector<Value> parameters;
  std::vector<TableUse> tables;
  std::optional<PlainSelect> plain;
};

enum class Verb { kSelect, kAction };

enum class NameKind { kTable, kField };

// Writes a name as the server needs it.
using NameQuoter = std::function<std::string(std::string_view name, NameKind kind)>;

// Both throw kSyntaxError, also for a statement that is not of the verb's kind.
Translation TranslateForSqlite(const Sql& sql, Verb verb);
Translation TranslateForServer(const Sql& sql, Verb verb, const NameQuoter& quote);

// The text between two marks, with those in it doubled.
std::string Enclose(std::string_view text, std::string_view mark);

// "?, ?, ?"
std::string Marks(size_t parameters);

// A name in SQLite's backquotes. Double quotes would read as a text where the name is unknown.
inline std::string SqliteName(std::string_view name) { return Enclose(name, "`"); }

}  // namespace qv::db
