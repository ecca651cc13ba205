// What the grid shows and allows. field_edits.cpp has the changes.

#include "main/tables/structure/field_grid.h"

#include <algorithm>
#include <functional>

#include "main/tables/opening/type_conversion.h"
#include "main/tables/structure/layout.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum GridColumn;

// Indexed by the value of GridColumn, so the captions must stay in the order of the enumerators.
constexpr std::string_view kCaptions[kGridColumns] = {"Field Name", "Field Alias", "Data Type",
                                                      "Field Size", "Decimals",    "Start Pos",
                                                      "Order",      "Include?"};

constexpr size_t kMostDigits = 5;

bool HoldsAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != text.npos;
}

// Tests the length first and then the characters that the kind of table allows. An empty name
// passes, which CanType needs when a cell is being cleared.
bool IsNameFor(std::string_view connect, std::string_view name) {
  const db::TableKind& kind = db::KindOf(connect);
  if (Length(name) > kind.longest_field_name()) return false;
  switch (kind.field_names) {
    case db::FieldNames::kXbase:
      return std::ranges::all_of(
          name, [](unsigned char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
    case db::FieldNames::kParadox:
      return !HoldsAny(name, "()");
    case db::FieldNames::kText:
      return !HoldsAny(name, "=\"");
    case db::FieldNames::kAny:
      break;
  }
  return true;
}

}  // namespace

bool FieldGrid::IsShown(GridColumn column) const {
  const bool dictionary = request_.IsDictionary();
  const bool destination = !request_.ShowsSource();
  switch (column) {
    case kName:
      return dictionary;
    case kAlias:
      // Hidden only for a dictionary entry of a text table, where the name column stands alone.
      return !dictionary || !IsText(table_);
    case kDecimals:
      return destination && IsText(table_);
    case kStartPos:
      return IsFixedLength(table_);
    case kOrder:
      return destination;
    case kInclude:
      // For a delimited source the column appears once a row has been left out, which Delete can
      // bring about, and gives the user the means to include it again.
      return dictionary || (destination && !request_.destination.table.existing_destination) ||
             (ReadsByPosition() &&
              std::ranges::any_of(gStructure, std::not_fn(&StructureRow::include)));
    default:
      return true;
  }
}

bool FieldGrid::ReadsByPosition() const {
  return request_.ShowsSource() && IsText(table_) && !IsFixedLength(table_);
}

std::string_view FieldGrid::Caption(GridColumn column) const {
  // When the alias is the only name on show, it goes under the caption "Field Name".
  return kCaptions[static_cast<int>(column == kAlias && !IsShown(kName) ? kName : column)];
}

// Only a text file is what its fields say it is; any other table that exists has its own.
bool FieldGrid::IsOpen() const {
  if (request_.at_run_time) return false;
  if (request_.ShowsSource()) return IsText(table_);
  if (request_.IsExport()) return request_.DesignsTable();
  return IsText(table_) && request_.source.table.location.kind().holds_lines;
}

bool FieldGrid::CanEdit(GridCell cell) const {
  if (request_.at_run_time || !IsShown(cell.column)) return false;
  // The blank row is judged by the type that a new field would start with.
  const StructureRow field = RowOrBlank(cell.row);
  switch (cell.column) {
    case kAlias:
      return IsOpen() || request_.IsDictionary();
    // A date's width in a text file follows from its format, and a type with exactly one size
    // leaves nothing to choose. With no listed sizes the size is typed, and with two or more it is
    // chosen.
    case kSize:
      return IsOpen() && !(IsText(table_) && field.type == db::FieldType::kDate) &&
             types_.SizeNames(field.type_name).size() != 1;
    case kDecimals:
      return db::IsNumeric(field.type);
    case kStartPos:
    // Refused for the blank row, where either edit would otherwise add a field.
    case kInclude:
      return cell.row < count();
    default:
      return IsOpen();
  }
}

// A stored field of any other table is left out instead.
bool FieldGrid::CanDelete(int row) const {
  if (!IsOpen() || row >= count()) return false;
  return gStructure[row].field_order == 0 ||
         (!request_.IsDictionary() && request_.source.table.location.kind().holds_lines);
}

std::string FieldGrid::Text(GridCell cell) const {
  // The blank row shows nothing, although RowOrBlank already holds defaults for it.
  if (cell.row >= count()) return "";
  const StructureRow& field = gStructure[cell.row];
  switch (cell.column) {
    case kName:
      return field.name;
    case kAlias:
      return field.alias;
    case kType:
      return field.type_name;
    case kSize:
      return field.size_text;
    case kDecimals:
      return db::IsNumeric(field.type) ? std::to_string(field.decimals) : "";
    case kStartPos:
      return field.start_pos > 0 ? std::to_string(field.start_pos) : "";
    case kOrder:
      return std::to_string(field.order);
    case kInclude:
      return field.include ? "Yes" : "No";
  }
  return "";
}

std::vector<std::string> FieldGrid::Choices(GridCell cell) const {
  if (!CanEdit(cell)) return {};
  if (cell.column == kType) return types_.TypeNames();
  if (cell.column == kSize) return types_.SizeNames(RowOrBlank(cell.row).type_name);
  return {};
}

std::optional<std::string> FieldGrid::NextChoice(GridCell cell, std::string_view letter) const {
  std::vector<std::string> choices = Choices(cell);
  // Turning the list puts the current choice last. With Date, Double and Text and the cell at
  // Date, the letter D finds Double, and pressed again it comes round to Date. If the current text
  // is not in the list, the search starts at the top.
  if (const auto current = std::ranges::find(choices, Text(cell)); current != choices.end()) {
    std::ranges::rotate(choices, current + 1);
  }
  for (const std::string& choice : choices) {
    if (StartsWithNoCase(choice, letter)) return choice;
  }
  return std::nullopt;
}

bool FieldGrid::CanType(GridColumn column, std::string_view text) const {
  // The remaining columns take up to five digits, so no sign or decimal point can be typed. Empty
  // text passes.
  if (column != kName && column != kAlias) {
    return text.size() <= kMostDigits && std::ranges::all_of(text, IsDigit);
  }
  // An alias shown beside a name is not held to the naming rules of the table's own kind. Where it
  // is the only name column, it is.
  const bool mere_alias = column == kAlias && IsShown(kName);
  return !HoldsAny(text, ".;,[]") && !text.starts_with('{') &&
         IsNameFor(mere_alias ? "" : table_.database_connect, text);
}

}  // namespace qv
