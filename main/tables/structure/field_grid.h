// The field list of the Table Structure dialog: which columns it shows, what may be changed in
// them, and what each change brings with it.

#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/rows.h"
#include "main/tables/structure/driver_types.h"
#include "main/tables/structure/request.h"
#include "main/tables/structure/structure_row.h"
#include "platform/system/message_box.h"

namespace qv {

enum class GridColumn { kName, kAlias, kType, kSize, kDecimals, kStartPos, kOrder, kInclude };
inline constexpr int kGridColumns = static_cast<int>(GridColumn::kInclude) + 1;

struct GridCell {
  int row = 0;
  GridColumn column = GridColumn::kAlias;
};

// Why a cell was not taken as it was given.
struct GridNotice {
  std::string text;
  Icon icon = Icon::kExclamation;
  GridCell cell;
};

// The row after the last is the blank one, in which a field is added by filling any cell.
class FieldGrid {
 public:
  // Both must outlive the grid, which follows their changes.
  FieldGrid(const StructureRequest& request, const TableRow& table)
      : request_(request), table_(table) {}

  // The rows have the names of their types and sizes.
  void Fill(DriverTypes types, StructureRows rows);
  const StructureRows& rows() const { return gStructure; }
  int count() const { return static_cast<int>(gStructure.size()); }

  bool changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  // After a change of the text format or the date format.
  void FollowLayout();
  // The length of a line of a fixed-length source, beyond which no field can reach.
  void set_record_length(std::optional<int> length) { record_length_ = length; }

  bool IsShown(GridColumn column) const;
  std::string_view Caption(GridColumn column) const;
  // Whether fields can be added, renamed and given another type and size.
  bool IsOpen() const;
  bool CanEdit(GridCell cell) const;
  bool CanDelete(int row) const;

  std::string Text(GridCell cell) const;
  // What the cell drops down; none when its text is typed.
  std::vector<std::string> Choices(GridCell cell) const;
  // The next of these, going round, that begins with the letter.
  std::optional<std::string> NextChoice(GridCell cell, std::string_view letter) const;
  // Whether typing may bring the cell to this text.
  bool CanType(GridColumn column, std::string_view text) const;

  std::optional<GridNotice> SetCell(GridCell cell, std::string_view text);
  void ToggleInclude(int row);
  // Gives a fixed-length field its place in the line.
  void Mark(int row, int start_pos, int size);
  // Those of them that may be deleted. A column of a delimited source that others follow stays in
  // the file, so its row stays too, left out, and the columns after it keep their places.
  void Delete(const std::set<int>& rows);
  void SetKey(const std::vector<db::IndexField>& key);

  // Whether the size still suits the type, in the rows whose type was changed.
  std::optional<GridNotice> CheckChangedRows();
  // The first field that lacks its name or its size.
  std::optional<GridNotice> CheckComplete() const;

  // The aliases that have changed since the last call, by the old one in upper case.
  std::map<std::string, std::string> TakeRenames();

 private:
  // A delimited source, whose fields are its columns in order.
  bool ReadsByPosition() const;
  StructureRow RowOrBlank(int row) const;
  void Store(int row, StructureRow field);
  bool IsUniqueFieldName(std::string_view name, int row) const;
  void SetType(StructureRow& field, const DataTypeRow& type) const;
  std::optional<GridNotice> SetName(GridCell cell, std::string_view name);
  std::optional<GridNotice> SetSize(int row, std::string_view text);
  std::optional<GridNotice> SetDecimals(int row, int decimals);
  std::optional<GridNotice> CheckFieldSize(int row, const StructureRow& field) const;
  std::optional<GridNotice> FixedLengthPositions(int row, StructureRow field);
  void LayOutLine();

  const StructureRequest& request_;
  const TableRow& table_;
  DriverTypes types_;
  StructureRows gStructure;
  std::set<int> retyped_rows_;
  std::optional<int> record_length_;
  bool changed_ = false;
};

}  // namespace qv
