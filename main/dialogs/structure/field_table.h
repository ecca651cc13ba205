// The grid control that shows a FieldGrid. Typing replaces a cell, and in a cell with a list it
// chooses by first letter; Space or a click drops the list down, or turns "Include?" over.

#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include <QKeyEvent>
#include <QTableView>

#include "main/common/user.h"
#include "main/tables/structure/field_grid.h"
#include "platform/forms/form.h"

namespace qv {

inline bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

class FieldTable : public QTableView {
 public:
  // The grid must outlive the control.
  FieldTable(ui::Form& form, User& user, FieldGrid& grid);

  // After the grid was changed by other means.
  void Refresh();
  // Takes what is being typed. False when that, or its row, was refused, of which the user has then
  // been told.
  bool Commit();
  // Shows the notice and goes to its cell.
  void Tell(const GridNotice& notice);

  int current_row() const { return std::max(currentIndex().row(), 0); }

  // When another field becomes the current one, or that one is changed.
  std::function<void()> on_field_changed = [] {};

 private:
  class Model;
  class Delegate;

  void keyPressEvent(QKeyEvent* key) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;

  bool IsEditing() const { return state() == EditingState; }
  bool SSdatagrid1_keypress(const QKeyEvent& key);
  bool Operate(const QModelIndex& index);
  void StructCellUpdated(GridCell cell, std::string_view text);
  void StructInitColumnProps();
  void DeleteRows(bool current_too);
  void GoTo(GridCell cell);
  void Hold(std::optional<GridNotice> notice);
  bool TellWhatIsHeld();

  ui::Form& form_;
  User& user_;
  FieldGrid& grid_;
  Model* model_;
  std::optional<GridNotice> held_;
  bool clicked_current_ = false;  // the last press was on the cell that was current
};

}  // namespace qv
