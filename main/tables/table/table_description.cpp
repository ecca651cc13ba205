/*
 * Turns library rows and table definitions into the descriptions and field lists that a transfer
 * works with. The constructor settles the defaults of a stored row, so that its readers find a
 * delimiter, a name and a date format already worked out. HeaderOf makes the field list, LayOut
 * then gives it positions, and FindField and FieldPosition look names up in it. The functions keep
 * no state, and LayOut changes its own copy of the list.
 */
#include "main/tables/table/table_description.h"

#include <fmt/format.h>

#include <algorithm>

#include "main/common/file_names.h"
#include "main/common/tokens.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// A custom format without a delimiter of its own falls through to the one that the format names,
// and at last to a comma. Fixed length returns what is stored, even when that is empty.
std::string DelimiterOf(const TableRow& row) {
  const TextFormat format = ParseTextFormat(row.ascii_format);
  if (format == TextFormat::kFixedLength) return row.field_delimiter;
  if (format == TextFormat::kCustomDelimited && !row.field_delimiter.empty()) {
    return row.field_delimiter;
  }
  const std::string named = FormatDelimiter(row.ascii_format);
  return named.empty() ? "," : named;
}

}  // namespace

// The two names stand in for each other when one is empty. Negative decimals and pages become 0. A
// date format of "dd-mm-yyyy" with the delimiter "." becomes "dd.mm.yyyy".
TableDescription::TableDescription(const TableRow& row)
    : TableId(row.table_id),
      TableName(row.table_name.empty() ? StripExtension(row.real_name) : row.table_name),
      RealName(row.real_name.empty() ? row.table_name : row.real_name),
      TableAlias(row.table_alias),
      Connect(row.database_connect),
      DatabaseName(row.database_name),
      ConditionId(row.condition_id),
      IsDestination(row.destination_table),
      ManualUpdate(row.manual_update),
      DeleteAfterUpdate(row.delete_after_update),
      OrderBy(row.table_order),
      AsciiFormat(ParseTextFormat(row.ascii_format)),
      FieldDelimiter(DelimiterOf(row)),
      SurroundChar(row.surround_char),
      FirstRowFields(row.first_row_fields),
      ImpliedDecimals(std::max(row.implied_decimals, 0)),
      DateFormat(ReplaceAll(row.date_format, "-", row.date_delimiter)),
      DateDelimiter(row.date_delimiter),
      WksRange(row.wks_range),
      WksRangeName(row.wks_range_name),
      WksPage(std::max(row.wks_page, 0)),
      WksSkipBlanks(row.wks_skip_blanks) {
  // A table that holds cells takes this date format whatever its row says, so the test must come
  // before the one for an empty format.
  if (db::KindOf(Connect).holds_cells) {
    DateFormat = "MM/DD/YY";
    DateDelimiter = "/";
  } else if (DateFormat.empty()) {
    DateFormat = "yyyy-mm-dd";
    DateDelimiter = "-";
  }
}

bool TableDescription::IsHostSupplied() const {
  return (ManualUpdate && !IsDestination) || EqualsNoCase(Connect, "EXT;MANUALUPDATE");
}

FieldHeader HeaderOf(const db::TableDef& def) {
  FieldHeader header;
  for (const db::FieldDef& field : def.fields) {
    header.push_back({.Name = field.name,
                      .Alias = field.name,
                      .Type = field.type,
                      .Size = field.size,
                      .Attributes = field.attributes});
  }
  return header;
}

FieldHeader HeaderOf(std::span<const FieldRow> rows, Side side) {
  const bool destination = side == Side::kDestination;
  FieldHeader header;
  for (const FieldRow& row : rows) {
    // A source keeps the fields that are left out, since its file still has those columns and the
    // later ones are counted after them.
    if (row.calculated || (destination && !row.include)) continue;
    header.push_back({.Name = std::string(Unbracketed(row.field_name)),
                      .Alias = std::string(Unbracketed(row.field_alias)),
                      .Type = row.field_type,
                      .Size = row.field_size,
                      .Decimals = destination ? row.decimal : 0,
                      .StartPos = row.field_start_pos,
                      .Attributes = row.field_attributes});
  }
  return header;
}

FieldHeader LayOut(FieldHeader header) {
  // Far beyond any line, and small enough that a damaged library cannot overflow the sums.
  constexpr int kFarthest = 1 << 24;
  int widths_before = 0;
  for (FieldHeaderEntry& field : header) {
    MakeUpper(field.Name);
    field.Size = std::clamp(field.Size, 0, kFarthest);
    // A given start does not move the fields after it: with sizes 5, 3 and 4 and the second placed
    // at 20, the third still starts at 9, after the 8 characters of width before it.
    field.StartPos = field.StartPos > 0 ? std::min(field.StartPos, kFarthest) : widths_before + 1;
    widths_before = std::min(widths_before + field.Size, kFarthest);
  }
  return header;
}

std::optional<int> FindField(const FieldHeader& header, std::string_view name) {
  // Every name is tried before the first alias, so a field called X wins over an earlier one that
  // has X as its alias.
  for (const auto member : {&FieldHeaderEntry::Name, &FieldHeaderEntry::Alias}) {
    const auto found = std::ranges::find_if(header, [&](const FieldHeaderEntry& field) {
      return EqualsNoCase(field.*member, Unbracketed(name));
    });
    if (found != header.end()) return found - header.begin();
  }
  return std::nullopt;
}

int FieldPosition(const FieldHeader& header, std::string_view name, std::string_view table_name) {
  const std::optional<int> position = FindField(header, name);
  if (!position) {
    throw Error(db::kNameNotFound,
                fmt::format("Field name '{}' not found!", Upper(Unbracketed(name))));
  }
  // Another program may have made such a table. Whichever field were taken, the other's values
  // would be lost or given to it.
  const std::string& found = header[*position].Name;
  const auto namesakes = std::ranges::count_if(
      header, [&](const FieldHeaderEntry& field) { return EqualsNoCase(field.Name, found); });
  if (namesakes > 1) {
    throw Error(db::kNameNotFound, fmt::format("Field name '{}' is given to {} fields of '{}'.",
                                               Upper(found), namesakes, table_name));
  }
  return *position;
}

}  // namespace qv
