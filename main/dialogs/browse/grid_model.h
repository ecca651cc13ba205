// The cached rows of a table as Qt's views want them, with the one row that is being edited.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QAbstractTableModel>

#include "main/tables/browse/editable_rows.h"
#include "main/tables/browse/row_cache.h"
#include "platform/system/text.h"

namespace qv {

// What Qt calls touches no table and cannot fail. Where records may be added, a blank row follows
// the last one.
class GridModel : public QAbstractTableModel {
 public:
  // The rights count only for a table that can be changed.
  GridModel(RowCache rows, std::string_view rights);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& cell, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& cell) const override;
  bool setData(const QModelIndex& cell, const QVariant& value, int role) override;

  bool is_editable() const { return editable_ != nullptr; }
  bool MayAdd() const { return Contains(rights_, "A"); }
  bool MayEdit() const { return Contains(rights_, "E"); }
  bool MayDelete() const { return Contains(rights_, "D"); }
  int record_count() const { return record_count_; }
  // Where cells of a sheet are picked, its first row is a row like any other, and the columns are
  // named by their letters.
  void CaptionColumnsByLetter();
  // The row with changes that are not saved, if there is one. No other can be edited meanwhile.
  std::optional<int> draft_row() const;
  void DropDraft();

  // As RowCache has them.
  bool Holds(int first_row, int last_row) const { return rows_.Holds(first_row, last_row); }
  void Release() { rows_.Release(); }

  // These go to the table and throw its failures. A draft that is refused is kept.
  void Fetch(int first_row, int last_row);
  void FindEnd();
  std::string WholeText(const QModelIndex& cell);
  void SaveDraft();
  void Delete(int row);

 private:
  const FieldHeaderEntry& ColumnOf(const QModelIndex& cell) const;
  bool IsYesNo(const QModelIndex& cell) const;
  std::optional<std::string> TypedText(const QModelIndex& cell) const;
  std::string Text(const QModelIndex& cell) const;
  std::string DisplayedText(const QModelIndex& cell) const;
  SeenRow Seen(int row) const;
  void ShowChanges();

  RowCache rows_;
  EditableRows* const editable_;  // null for the rows of a file, which are shown only
  const std::string rights_;
  int record_count_ = 0;
  bool lettered_columns_ = false;
  std::optional<RowDraft> draft_;
};

}  // namespace qv
