// The changes that are made in the field grid, and their checks.

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <ranges>
#include <utility>

#include "main/tables/opening/type_conversion.h"
#include "main/tables/structure/field_grid.h"
#include "main/tables/structure/layout.h"
#include "platform/database/table_kinds.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum GridColumn;

constexpr int kWidestNumber = 19;
constexpr int kWidestDate = 11;
constexpr int kMostDecimals = 15;
// This is 32767, the most that a signed 16-bit number holds.
constexpr int kHighestOrder = std::numeric_limits<int16_t>::max();

// Keeps the number and its text in step: the grid shows size_text, while positions and limits are
// worked out from size.
void Resize(StructureRow& field, int size) {
  field.size = size;
  field.size_text = std::to_string(size);
}

// An empty size_text is what marks a size as not given yet. CheckChangedRows passes over such a
// field, and CheckComplete asks for the size.
void ClearSize(StructureRow& field) {
  field.size = 0;
  field.size_text.clear();
}

// A size of the driver's also settles the type: a Number is a Byte or a Double by its size.
void TakeSize(StructureRow& field, const DataTypeRow& size) {
  field.type = size.data_type;
  field.size = IntVal(size.field_size);
  field.size_text = size.field_size_name;
}

// A size of 5 takes up to 3 decimals, and a size of 20 takes 15, not 18. Zero is let through
// first, because size - 2 is negative for a field that has no size yet.
bool DecimalsFit(const StructureRow& field) {
  return field.decimals == 0 || field.decimals <= std::min(field.size - 2, kMostDecimals);
}

// A new row, so that what named the deleted field goes with it.
StructureRow LeftOutColumn(const StructureRow& field) {
  return {.name = field.name,
          .alias = field.alias,
          .type = field.type,
          .type_name = field.type_name,
          .size = field.size,
          .size_text = field.size_text,
          .order = field.order,
          .include = false};
}

}  // namespace

void FieldGrid::Fill(DriverTypes types, StructureRows rows) {
  types_ = std::move(types);
  gStructure = std::move(rows);
  retyped_rows_.clear();
  int follows_at = 1;
  for (StructureRow& field : gStructure) {
    // TakeRenames compares against this name, so a row that comes without one starts from its
    // present alias.
    if (field.queried_alias.empty()) field.queried_alias = field.alias;
    if (!field.include && !request_.ShowsSource()) continue;
    // Pins are not read from the rows but inferred from gaps. With sizes 10, 5 and 4 at positions
    // 1, 15 and 20, the second field is pinned because 11 would follow, and the third is not
    // because 15 + 5 is 20.
    field.pinned = field.start_pos > 0 && field.start_pos != follows_at;
    follows_at = (field.pinned ? field.start_pos : follows_at) + field.size;
  }
  LayOutLine();
}

void FieldGrid::FollowLayout() {
  changed_ = true;
  for (StructureRow& field : gStructure) {
    // A date's width comes from the date format and cannot be typed in a text file, so it has to
    // be set anew here before the positions are worked out.
    if (field.type == db::FieldType::kDate) Resize(field, DateWidth(table_));
  }
  LayOutLine();
}

std::optional<GridNotice> FieldGrid::SetCell(GridCell cell, std::string_view text) {
  text = Trim(text);
  // Text that is already there returns before anything is marked as changed. The blank row shows
  // empty text, so entering nothing in it adds no field.
  if (!CanEdit(cell) || text == Text(cell)) return std::nullopt;
  StructureRow field = RowOrBlank(cell.row);
  switch (cell.column) {
    case kName:
    case kAlias:
      return SetName(cell, text);
    case kSize:
      return SetSize(cell.row, text);
    case kDecimals:
      return SetDecimals(cell.row, IntVal(text));
    case kStartPos:
      field.start_pos = IntVal(text);
      // A position of 0 takes the pin away, and LayOutLine then puts the field right after the one
      // before it.
      field.pinned = field.start_pos > 0;
      return FixedLengthPositions(cell.row, std::move(field));
    case kType:
      if (const DataTypeRow* type = types_.FindType(text)) SetType(field, *type);
      // The size is not checked here, only noted for CheckChangedRows. For the blank row the index
      // equals count(), which is just where Store puts the new field.
      retyped_rows_.insert(cell.row);
      break;
    case kOrder:
      field.order = std::min(IntVal(text), kHighestOrder);
      break;
    case kInclude:
      field.include = EqualsNoCase(text, "Yes");
      break;
  }
  Store(cell.row, std::move(field));
  return std::nullopt;
}

void FieldGrid::ToggleInclude(int row) {
  // Goes through SetCell so that CanEdit can refuse, as it does for the blank row.
  SetCell({row, kInclude}, RowOrBlank(row).include ? "No" : "Yes");
}

void FieldGrid::Mark(int row, int start_pos, int size) {
  if (!IsOpen() || !IsFixedLength(table_)) return;
  StructureRow field = RowOrBlank(row);
  Resize(field, size);
  field.start_pos = start_pos;
  // Without the pin, LayOutLine would move a destination's field back to follow the one before it.
  field.pinned = true;
  Store(row, std::move(field));
}

void FieldGrid::Delete(const std::set<int>& rows) {
  const auto deleted = [&](int row) { return rows.contains(row) && CanDelete(row); };
  // In a delimited source with columns A, B, C and D, deleting B and D makes C the last one kept.
  // D is dropped, as nothing follows it, while B stays as a left-out row so that C is still read
  // as the third column.
  int last_kept = -1;
  for (int row = 0; row < count(); ++row) {
    if (!deleted(row)) last_kept = row;
  }
  StructureRows kept;
  std::set<int> retyped;
  for (int row = 0; row < count(); ++row) {
    if (deleted(row) && (!ReadsByPosition() || row > last_kept)) continue;
    // The noted rows are indices, so they move up with the fields: when row 1 is dropped, a
    // retyped row 3 is noted as row 2.
    if (retyped_rows_.contains(row)) retyped.insert(static_cast<int>(kept.size()));
    kept.push_back(deleted(row) ? LeftOutColumn(gStructure[row]) : gStructure[row]);
  }
  // A column that stays, left out, is a change as much as one that goes.
  changed_ |= std::ranges::any_of(std::views::iota(0, count()), deleted);
  gStructure = std::move(kept);
  retyped_rows_ = std::move(retyped);
  LayOutLine();
}

void FieldGrid::SetKey(const std::vector<db::IndexField>& key) {
  MarkKey(gStructure, key);
  changed_ = true;
}

std::optional<GridNotice> FieldGrid::CheckChangedRows() {
  // The set runs in row order, so the topmost bad size is reported. Returning early keeps the
  // notes, and the same rows are checked again next time; they are cleared only once no row gives
  // a notice.
  for (const int row : retyped_rows_) {
    if (gStructure[row].size_text.empty()) continue;
    if (auto notice = CheckFieldSize(row, gStructure[row])) return notice;
  }
  retyped_rows_.clear();
  return std::nullopt;
}

std::optional<GridNotice> FieldGrid::CheckComplete() const {
  for (int row = 0; row < count(); ++row) {
    if (gStructure[row].alias.empty()) {
      return GridNotice{.text = "Please fill in field name.",
                        .cell = {row, IsShown(kAlias) ? kAlias : kName}};
    }
    if (gStructure[row].size_text.empty()) {
      return GridNotice{.text = "Please fill in field size.", .cell = {row, kSize}};
    }
    // A table made elsewhere may have a longer name than a setup's field row can hold.
    if (Length(gStructure[row].name) > kLongestFieldName) {
      return GridNotice{.text = fmt::format("The field name {} is longer than {} characters.  "
                                            "Please give it a shorter name in its table.",
                                            gStructure[row].name, kLongestFieldName),
                        .cell = {row, IsShown(kName) ? kName : kAlias}};
    }
  }
  return std::nullopt;
}

std::map<std::string, std::string> FieldGrid::TakeRenames() {
  std::map<std::string, std::string> renames;
  for (StructureRow& field : gStructure) {
    if (field.alias.empty() || field.alias == field.queried_alias) continue;
    // A field added since the last call has no old name to report, but its alias is recorded
    // below, so a later change counts as a rename. City changed to Town and then to Place between
    // two calls gives a single entry, from CITY to Place.
    if (!field.queried_alias.empty()) renames[Upper(field.queried_alias)] = field.alias;
    field.queried_alias = field.alias;
  }
  return renames;
}

// Returns a copy, so changes made to it take effect only through Store. A row past the end gives
// the defaults for a new field.
StructureRow FieldGrid::RowOrBlank(int row) const {
  if (row < count()) return gStructure[row];
  StructureRow blank{.order = kOrderStep};
  types_.Describe(blank);
  // Describe is called for the type name. The size text it also writes is cleared, so that the new
  // field counts as still lacking a size.
  ClearSize(blank);
  if (gStructure.empty()) return blank;
  const StructureRow& last = gStructure.back();
  blank.order = std::min(last.order + kOrderStep, kHighestOrder);
  // After a last field at position 11 with size 5, the new one is proposed at 16.
  blank.start_pos = last.start_pos + last.size;
  return blank;
}

void FieldGrid::Store(int row, StructureRow field) {
  // Only one row is appended, so row must not be greater than count().
  if (row >= count()) gStructure.emplace_back();
  gStructure[row] = std::move(field);
  changed_ = true;
  LayOutLine();
}

bool FieldGrid::IsUniqueFieldName(std::string_view name, int row) const {
  // Names are compared by alias and without regard to case. An empty name clashes with nothing, so
  // several fields can be without one for a while.
  for (int other = 0; other < count() && !name.empty(); ++other) {
    if (other != row && EqualsNoCase(gStructure[other].alias, name)) return false;
  }
  return true;
}

void FieldGrid::SetType(StructureRow& field, const DataTypeRow& type) const {
  field.type_name = type.data_type_name;
  field.type = type.data_type;
  // The old decimals may not suit the new type or its size.
  field.decimals = 0;
  // In a text file the width does not depend on the type, except for a date, so the present size
  // is kept. Elsewhere the type brings the size named in its own row, or an empty one for the user
  // to fill in.
  if (IsText(table_)) {
    if (field.type == db::FieldType::kDate) Resize(field, DateWidth(table_));
  } else if (const DataTypeRow* size = types_.FindSize(field.type_name, type.field_size_name)) {
    TakeSize(field, *size);
  } else {
    ClearSize(field);
  }
}

std::optional<GridNotice> FieldGrid::SetName(GridCell cell, std::string_view name) {
  if (!IsUniqueFieldName(name, cell.row)) {
    return GridNotice{.text = "Field name must be unique.", .cell = cell};
  }
  StructureRow field = RowOrBlank(cell.row);
  field.alias = name;
  // In an open table the name and the alias are one and the same; otherwise only the alias changes
  // and the column's own name stays.
  if (IsOpen()) field.name = name;
  // A new field also needs room in the line, so it can still be turned down here without being
  // added.
  if (cell.row >= count()) return FixedLengthPositions(cell.row, std::move(field));
  Store(cell.row, std::move(field));
  return std::nullopt;
}

std::optional<GridNotice> FieldGrid::SetSize(int row, std::string_view text) {
  StructureRow field = RowOrBlank(row);
  if (text.empty()) {
    ClearSize(field);
  } else if (const DataTypeRow* size = types_.FindSize(field.type_name, text)) {
    TakeSize(field, *size);
  } else {
    // A size that is not one of the driver's names is taken as a number and checked before it is
    // stored, so a bad one leaves the row as it was.
    Resize(field, IntVal(text));
    if (auto notice = CheckFieldSize(row, field)) return notice;
  }
  // Saved before the field is moved away. SetDecimals works on the stored row, so it has to come
  // after FixedLengthPositions. Shrinking a field with 3 decimals from 10 to 4 resets them to 0
  // with a notice, since only 2 fit.
  const int decimals = field.decimals;
  if (auto notice = FixedLengthPositions(row, std::move(field))) return notice;
  return IsShown(kDecimals) ? SetDecimals(row, decimals) : std::nullopt;
}

std::optional<GridNotice> FieldGrid::SetDecimals(int row, int decimals) {
  StructureRow& field = gStructure[row];
  field.decimals = decimals;
  changed_ = true;
  if (DecimalsFit(field)) return std::nullopt;
  field.decimals = 0;
  return GridNotice{
      .text = "Decimal must be at least two less than size of field and not greater than 15.",
      .cell = {row, kDecimals}};
}

std::optional<GridNotice> FieldGrid::CheckFieldSize(int row, const StructureRow& field) const {
  const auto within = [&](int widest, Icon icon) -> std::optional<GridNotice> {
    if (field.size >= 1 && field.size <= widest) return std::nullopt;
    return GridNotice{
        fmt::format("Field size must be between 1 and {}.", widest), icon, {row, kSize}};
  };
  // There are four cases. In a text file, numbers and dates have a widest width and text needs
  // only to be 1 or more. In any other table, text is limited by the kind of database, and other
  // types must have a size that the driver lists.
  const bool text = field.type == db::FieldType::kText;
  if (IsText(table_) && !text) {
    const bool date = field.type == db::FieldType::kDate;
    return within(date ? kWidestDate : kWidestNumber, Icon::kExclamation);
  }
  if (!IsText(table_) && text) {
    return within(db::KindOf(table_.database_connect).widest_text, Icon::kStop);
  }
  if (text ? field.size >= 1 : types_.FindSize(field.type_name, field.size_text) != nullptr) {
    return std::nullopt;
  }
  return GridNotice{"Field size value is invalid.", Icon::kStop, {row, kSize}};
}

// Stores the field, as far as it lies within the line of a fixed-length source.
std::optional<GridNotice> FieldGrid::FixedLengthPositions(int row, StructureRow field) {
  std::optional<GridNotice> notice;
  if (record_length_ && IsFixedLength(table_)) {
    // In a line of 80 characters, a field at 71 has room for 10. One at 81 has none and is refused
    // without being stored. A position of 0 counts as 1.
    const int room = *record_length_ - std::max(field.start_pos, 1) + 1;
    if (room <= 0) {
      return GridNotice{
          "All columns have been assigned already.  You may not add additional fields unless you "
          "shorten the widths of previous fields.",
          Icon::kStop,
          {row, kSize}};
    }
    // A field that is too long is cut to the room and still stored, so a notice from here does not
    // mean that nothing changed.
    if (field.size > room) {
      Resize(field, room);
      notice = {.text = fmt::format("The size of this field may not exceed {} characters.", room),
                .cell = {row, kSize}};
    }
  }
  Store(row, std::move(field));
  return notice;
}

// A source's field stays where it once was put, since the file does not move. A destination's
// follows the one before it unless it is pinned, so that no two come to overlap.
void FieldGrid::LayOutLine() {
  // Pointers are sorted instead of the fields, so the grid keeps its row order while positions
  // follow the Order column. Fields of equal order keep the order of their rows.
  std::vector<StructureRow*> line;
  for (StructureRow& field : gStructure) line.push_back(&field);
  std::ranges::stable_sort(line, {}, &StructureRow::order);

  const bool fixed = IsFixedLength(table_);
  const bool source = request_.ShowsSource();
  int follows_at = 1;
  for (StructureRow* field : line) {
    // A left-out destination field takes no room in the line and loses its pin, so once included
    // again it follows the field before it.
    if (!fixed || (!source && !field->include)) {
      field->start_pos = 0;
      field->pinned = false;
      continue;
    }
    // For a destination with sizes 10, 5 and 4 whose third field is pinned at 30, the positions
    // are 1, 11 and 30, and a fourth field goes to 34. A source's field is placed only if it has
    // no position yet.
    if (source ? field->start_pos == 0 : !field->pinned) field->start_pos = follows_at;
    follows_at = field->start_pos + field->size;
  }
}

}  // namespace qv
