// What is known of a table before it is opened: where it lies, how it is laid out, and its fields.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/table_choice.h"
#include "main/common/text_format.h"
#include "main/library/rows.h"
#include "platform/database/table_def.h"
#include "platform/database/table_kinds.h"
#include "platform/system/path.h"

namespace qv {

// Names and paths keep their case, which tells files apart here. Compare them without regard to it.
struct TableDescription {
  TableDescription() = default;
  // The row need not be in the library.
  explicit TableDescription(const TableRow& row);

  TableLocation location() const { return {DatabaseName, Connect, RealName}; }
  const db::TableKind& kind() const { return db::KindOf(Connect); }
  // A destination that the host fills by hand is still written to its file or table.
  bool IsHostSupplied() const;

  std::string TableId;
  std::string TableName;  // without an extension
  std::string RealName;
  std::string TableAlias;
  std::string Connect;
  std::string DatabaseName;
  std::string ConditionId;
  bool IsDestination = false;
  bool ManualUpdate = false;

  // Of the primary source.
  bool PrimarySource = false;
  bool DeleteAfterUpdate = false;
  std::string WhereClause;  // as it is shown; empty when every record is selected
  std::string OrderBy;

  // Of a text file.
  TextFormat AsciiFormat = TextFormat::kCommaDelimited;
  std::string FieldDelimiter;  // the one in force, whatever the format
  std::string SurroundChar;
  bool FirstRowFields = false;
  int ImpliedDecimals = 0;
  std::string DateFormat;  // with its delimiters: "mm/dd/yyyy"
  std::string DateDelimiter;

  // Of a worksheet.
  std::string WksRange;
  std::string WksRangeName;
  int WksPage = 0;
  bool WksSkipBlanks = false;
  // For picking a range: every row and column is shown, the names row too.
  bool WksUseNullCols = false;
};

// The file of a text table or a worksheet.
inline Path FilePath(const TableLocation& table) { return Path(table.database) / table.name; }
// What the database engine calls a table: its name up to the first ".".
inline std::string EngineName(const TableLocation& table) {
  return table.name.substr(0, table.name.find('.'));
}

struct FieldHeaderEntry {
  bool IsNumber() const { return db::IsNumeric(Type) || Type == db::FieldType::kCounter; }

  std::string Name;  // without square brackets
  std::string Alias;
  db::FieldType Type = db::FieldType::kText;
  int Size = 0;
  int Decimals = 0;
  int StartPos = 0;  // in a fixed-length line, from 1; 0 follows the fields before it
  int Attributes = 0;

  friend bool operator==(const FieldHeaderEntry&, const FieldHeaderEntry&) = default;
};

using FieldHeader = std::vector<FieldHeaderEntry>;

FieldHeader HeaderOf(const db::TableDef& def);
// The rows that are columns: not the calculated ones, nor those that a destination leaves out.
FieldHeader HeaderOf(std::span<const FieldRow> rows, Side side);

// Gives the fields as a file holds them: names in upper case, and each with its start position.
FieldHeader LayOut(FieldHeader header);

// By name, else by alias; with or without square brackets, in any case.
std::optional<int> FindField(const FieldHeader& header, std::string_view name);
// The same, for a field that is to be read or written: throws db::kNameNotFound when no field of
// the table has the name, or more than one has it.
int FieldPosition(const FieldHeader& header, std::string_view name, std::string_view table_name);

}  // namespace qv
