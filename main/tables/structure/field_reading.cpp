/*
 * Builds field rows from whatever describes a table: its stored records, a dictionary entry, the
 * table itself or a sample of its text file. OwnFields chooses between the last two, and sampling
 * can take the names from the file's first row. ConvertFields then fits rows to another table's
 * kind, names first, then sizes and types. Both naming paths end in ConvertAliases, which makes
 * the aliases valid and distinct. Missing library records are reported to the user and end the
 * work by throwing Abandoned, whereas a text file that is not there just gives no rows.
 */
#include "main/tables/structure/field_reading.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main/common/text_format.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/type_conversion.h"
#include "main/tables/structure/layout.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum db::FieldType;

// Widths in a text file.
constexpr int kNumberWidth = 13;
constexpr int kWideNumberWidth = 19;
constexpr int kUnsizedTextWidth = 255;

// Each clash lengthens a name, so a name that many fields share is given up.
constexpr size_t kMostClashes = 8;

[[noreturn]] void GiveUp(const Library& library, std::string text) {
  library.services().user.ShowMessage(std::move(text), Icon::kExclamation);
  throw Abandoned();
}

// No table takes a full stop, TEXT.INI ends a name at a quote, and a brace marks an expression.
std::string WithoutReservedCharacters(std::string_view name) {
  std::string plain(Trim(name));
  // Characters are replaced one for one, so the length stays the same: "a.b" becomes "a_b".
  std::ranges::replace_if(
      plain,
      [](unsigned char c) { return c < ' ' || c == '.' || c == '"' || c == '{' || c == '}'; }, '_');
  return plain;
}

void NameAsAliased(StructureRows& rows) {
  for (StructureRow& row : rows) row.name = row.alias;
}

// Columns that were described in another format say nothing about this one.
bool IsDescribed(const TableRow& table) {
  const TextIni ini(table.location());
  // The formats are compared after parsing, not as written.
  return ini.HasColumns() && ParseTextFormat(ini.Format()) == ParseTextFormat(table.ascii_format);
}

// The size of a database's number counts its bytes, which are too few for its digits.
int WidthInTextFile(const StructureRow& row, std::string_view from, const TableRow& table) {
  if (row.type == kDate) return DateWidth(table);
  if (row.type == kText || db::IsLarge(row.type))
    return row.size > 0 ? row.size : kUnsizedTextWidth;
  // A width taken from another text file already counts characters, so a column of 7 stays 7. From
  // a database, a kLong of kWideLongSize gets 19 and other numbers get 13.
  if (db::KindOf(from).holds_lines && row.size > 0) return row.size;
  return row.type == kLong && row.size == db::kWideLongSize ? kWideNumberWidth : kNumberWidth;
}

int SizeInTable(const Library& library, const StructureRow& row, db::FieldType type,
                std::string_view from, const TableRow& table) {
  if (type == kText) return ConvertFieldSize(library, type, row.size, table.database_connect);
  // The wide size is kept only if the source is in the engine; otherwise the usual size of the
  // type applies. A counter is sized as a kLong.
  const bool wide = type == kLong && row.size == db::kWideLongSize && db::KindOf(from).in_engine;
  return wide ? row.size : db::FieldTypeSize(type == kCounter ? kLong : type, row.size);
}

}  // namespace

StructureRows StoredFields(const Library& library, const TableRow& table) {
  StructureRows rows = RowsOf(library.FieldsOf(table), table.side());
  if (!rows.empty()) return rows;
  GiveUp(library,
         fmt::format("Error: {} detail records missing for table '{}' and setup id '{}'.  Please "
                     "delete and rebuild {}.  Please also report this error.",
                     table.destination_table ? "DESTINATION" : "SOURCE", table.table_id,
                     table.setup_id, library.services().settings.gSetupAlias));
}

StructureRows TemplateFields(const Library& library, std::string_view template_id,
                             bool by_position) {
  const TableRow model{.table_id = std::string(template_id),
                       .setup_id = std::string(kDictionaryId)};
  std::vector<FieldRow> fields = library.FieldsOf(model);
  if (fields.empty()) {
    GiveUp(library, "Error: Dictionary Detail records missing.  Please redefine dictionary entry.");
  }
  // By position, the left-out fields must stay, or the columns after them would be read from the
  // wrong places. The check for missing records comes earlier, so an entry whose fields are all
  // left out is no error.
  if (!by_position) std::erase_if(fields, [](const FieldRow& field) { return !field.include; });
  // FieldGrid::CanDelete takes 0 to mean that the field is not stored yet, so in an open table
  // these rows can be deleted.
  for (FieldRow& field : fields) field.field_order = 0;
  return RowsOf(fields, Side::kSource);
}

StructureRows OwnFields(OpenTables& tables, const TableRow& table) {
  // A text file is sampled unless its TEXT.INI lists columns for the same format.
  if (IsText(table) && !IsDescribed(table)) {
    return SampledFields(tables, table);
  }
  StructureRows rows = RowsOf(dvTabledefsfield(tables, TableDescription(table)));
  if (db::KindOf(table.database_connect).in_engine) {
    for (StructureRow& row : rows) row.decimals = UsualDecimals(row.type);
  }
  return rows;
}

StructureRows SampledFields(OpenTables& tables, const TableRow& table) {
  if (!IsFile(FilePath(table.location()))) return {};
  StructureRows rows =
      RowsOf(GuessFields(tables.services().user, TableDescription(table), SizesFor::kStructure));
  if (table.first_row_fields) NameFromFirstRow(tables, table, rows);
  return rows;
}

void FitToColumns(OpenTables& tables, const TableRow& table, StructureRows& rows) {
  if (IsFixedLength(table)) return;
  const StructureRows sampled = SampledFields(tables, table);
  // The described rows are kept as far as the file has columns, and sampled ones fill the rest.
  // With 5 rows and 3 columns the first 3 stay; with 3 rows and 5 columns the sampled fourth and
  // fifth are added.
  rows.resize(std::min(rows.size(), sampled.size()));
  rows.insert(rows.end(), sampled.begin() + std::ssize(rows), sampled.end());
}

void NameFromFirstRow(OpenTables& tables, const TableRow& table, StructureRows& rows) {
  if (rows.empty()) return;
  TableDescription description(table);
  // The first row has to come back as data here, because its values are the names being sought.
  description.FirstRowFields = description.ManualUpdate = false;
  description.ImpliedDecimals = 0;
  FieldHeader header;
  for (const StructureRow& row : rows) header.push_back(AsHeaderEntry(row));
  const std::unique_ptr<TransferTable> file = tables.OpenForReading(description, header);
  // If the file cannot be opened or has no record, the rows keep the names they had.
  if (!file || !file->dvMoveFirst()) return;

  // Values are taken by number, so the rows must match the file's columns one to one and in order.
  for (int field = 0; StructureRow & row : rows) row.alias = file->dvFv(field++).ToText();
  ConvertAliases(rows, table.database_connect);
  NameAsAliased(rows);
}

void ConvertAliases(StructureRows& rows, std::string_view connect) {
  std::set<std::string> taken;
  for (int position = 0; StructureRow & row : rows) {
    const std::string numbered = fmt::format("Field{}", ++position);
    // A blank name in the third row becomes Field3.
    std::string wanted = IsBlank(row.alias) ? numbered : WithoutReservedCharacters(row.alias);
    std::vector<std::string> clashes;
    for (;; clashes.push_back(row.alias)) {
      // If a second column is also called Name, the insert below fails and the name joins clashes,
      // so that ConvertFieldName is asked again knowing what to avoid. After eight failures the
      // numbered name is used as the base instead. Names that differ only in case count as the
      // same.
      if (clashes.size() == kMostClashes) wanted = numbered;
      row.alias = Trim(ConvertFieldName(wanted, connect, clashes));
      if (taken.insert(Upper(row.alias)).second) break;
    }
  }
}

// Changes the name, size and type but not type_name or size_text, so DriverTypes::Describe has to
// run on the rows before the grid is filled.
void ConvertFields(const Library& library, StructureRows& rows, std::string_view from,
                   const TableRow& table) {
  const std::string& connect = table.database_connect;
  ConvertAliases(rows, connect);
  NameAsAliased(rows);

  std::map<db::FieldType, db::FieldType> converted;
  for (StructureRow& row : rows) {
    // Each type is converted once and remembered, so fields of the same type get the same result
    // without asking the library again.
    const auto [entry, is_new] = converted.try_emplace(row.type);
    if (is_new) entry->second = ConvertDataType(library, connect, row.type);
    const db::FieldType type = entry->second;
    row.size = db::KindOf(connect).holds_lines ? WidthInTextFile(row, from, table)
                                               : SizeInTable(library, row, type, from, table);
    // Set last, because WidthInTextFile goes by the type the field had in its source.
    row.type = type;
  }
}

}  // namespace qv
