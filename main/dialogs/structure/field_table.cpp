/*
 * Shows a FieldGrid as an editable table and carries what the user types, picks, switches or
 * deletes back into it. The grid holds the data and the rules; Model reads from it for the view,
 * Delegate makes the editors, and KeyRules tests typing in the text boxes. A finished edit passes
 * through Model::setData to StructCellUpdated, which stores it in the grid and then has
 * Model::Follow update the view. A refusal is kept in held_ and shown later from the event loop,
 * or at once by Commit.
 */
#include "main/dialogs/structure/field_table.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>

#include "platform/forms/controls.h"
#include "platform/forms/twips.h"

namespace qv {
namespace {

// Indexed by the value of GridColumn, so the order must match that enumeration. A wider caption
// takes precedence.
constexpr ui::Twips kLeastWidths[kGridColumns] = {2500_twips, 2088_twips, 1900_twips, 1800_twips,
                                                  912_twips,  1000_twips, 576_twips,  792_twips};
constexpr int kArrowSize = 12;

GridCell CellAt(const QModelIndex& index) {
  return {index.row(), static_cast<GridColumn>(index.column())};
}

// What was there before may break the rules, so taking characters away is always allowed.
class KeyRules : public QValidator {
 public:
  // Starts from the cell's present text, against which the first change is compared.
  KeyRules(const FieldGrid& grid, GridCell cell, QObject* parent)
      : QValidator(parent), grid_(grid), column_(cell.column), last_(ui::ToQt(grid.Text(cell))) {}

  State validate(QString& text, int& position) const override {
    // A text counts as shortened when what stands before the cursor begins the old text and what
    // stands after it ends the old text. Deleting C from "ABCD" leaves "ABD" with the cursor at 2:
    // "AB" and "D" both fit. Typing X after "AB" gives "ABX" before the cursor, which does not
    // fit, so CanType decides.
    const bool shortened =
        last_.startsWith(text.left(position)) && last_.endsWith(text.mid(position));
    if (!shortened && !grid_.CanType(column_, ui::FromQt(text))) return Invalid;
    // Only an accepted text becomes the base for the next comparison, as a refused one never stays
    // in the box.
    last_ = text;
    return Acceptable;
  }

 private:
  const FieldGrid& grid_;
  GridColumn column_;
  mutable QString last_;
};

}  // namespace

// Keeps no cell text of its own, only the number of rows the view knows of. After the grid
// changes, Follow must run, or the view goes on with the old number of rows and old text.
class FieldTable::Model : public QAbstractTableModel {
 public:
  explicit Model(FieldTable& table) : QAbstractTableModel(&table), table_(table) {}

  // Tells the view of whatever has changed.
  void Follow() {
    // An open grid has one row more than it has fields: with 3 fields there are 4 rows, the last
    // headed "*".
    const int rows = grid().count() + (grid().IsOpen() ? 1 : 0);
    if (rows > rows_) {
      // Qt requires the count to change between the begin and end calls. Rows come and go at the
      // end whichever field was really added or deleted; going from 3 to 5 inserts rows 3 and 4.
      // The dataChanged below makes the view read the text again, which puts each field in its
      // right row.
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
    // An empty table has no first or last cell to report.
    if (rows == 0) return;
    emit dataChanged(index(0, 0), index(rows - 1, kGridColumns - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : kGridColumns;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return ui::ToQt(grid().Text(CellAt(index)));
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const bool of_column = orientation == Qt::Horizontal;
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue((of_column ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    if (of_column) return ui::ToQt(grid().Caption(static_cast<GridColumn>(section)));
    return section < grid().count() ? QString::number(section + 1) : "*";
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    const GridCell cell = CellAt(index);
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // "Include?" gets no editor, because Operate switches it directly.
    return flags.setFlag(Qt::ItemIsEditable, index.isValid() && grid().CanEdit(cell) &&
                                                 cell.column != GridColumn::kInclude);
  }

  // Returns true even when the grid refuses the text; the refusal travels through Hold instead.
  bool setData(const QModelIndex& index, const QVariant& value, int /*role*/) override {
    table_.form_.Handle("StructCellUpdated", [&] {
      table_.StructCellUpdated(CellAt(index), ui::FromQt(value.toString()));
    });
    return true;
  }

 private:
  const FieldGrid& grid() const { return table_.grid_; }

  FieldTable& table_;
  int rows_ = 0;
};

class FieldTable::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(FieldTable& table) : QStyledItemDelegate(&table), table_(table) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override {
    const GridCell cell = CellAt(index);
    const std::vector<std::string> choices = table_.grid_.Choices(cell);
    if (choices.empty()) {
      auto* box = new QLineEdit(parent);
      box->setFrame(false);
      // The box owns its rules, so they are deleted with it.
      box->setValidator(new KeyRules(table_.grid_, cell, box));
      return box;
    }
    QComboBox* list =
        ui::DropDown(cell.column == GridColumn::kType ? "SSDropDown1" : "SSDropDown2", choices);
    list->setParent(parent);
    // Picking an entry is taken at once, without waiting for the cell to be left.
    connect(list, &QComboBox::activated, this, [this] { table_.Commit(); });
    return list;
  }

  // A cell with a list shows that it has one.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // The row test keeps the arrow off the extra row at the end.
    if (index.row() >= table_.grid_.count() || table_.grid_.Choices(CellAt(index)).empty()) return;
    QStyleOption arrow = option;
    arrow.rect = {option.rect.right() - kArrowSize - 2, option.rect.center().y() - kArrowSize / 2,
                  kArrowSize, kArrowSize};
    table_.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
  }

 private:
  // Enter ends the editing and goes no further.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !IsEnter(*static_cast<QKeyEvent*>(event))) {
      return QStyledItemDelegate::eventFilter(editor, event);
    }
    // The order matters: closing discards the editor together with the text in it.
    emit commitData(static_cast<QWidget*>(editor));
    emit closeEditor(static_cast<QWidget*>(editor));
    return true;
  }

  FieldTable& table_;
};

// The model and the delegate are children of the control, so Qt deletes them with it. The table
// has no rows until Refresh is first called.
FieldTable::FieldTable(ui::Form& form, User& user, FieldGrid& grid)
    : form_(form), user_(user), grid_(grid), model_(new Model(*this)) {
  setObjectName("SSDataGrid1");
  setModel(model_);
  setItemDelegate(new Delegate(*this));
  setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
  // Tab moves on to the next control instead of the next cell.
  setTabKeyNavigation(false);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance("0000"));
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 3 / 2);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // A list opens for the row that is current already: one that opened at the first click would
    // lie over the rows below, and the next click meant for one of them would choose from it.
    const bool opens = CellAt(index).column == GridColumn::kInclude || clicked_current_;
    if (opens) form_.Handle("SSDataGrid1_Click", [&] { Operate(index); });
  });
}

void FieldTable::Refresh() {
  // The model follows first and the columns are set next, so that the cursor is then placed in a
  // row that exists and a column that is shown.
  model_->Follow();
  StructInitColumnProps();
  if (!currentIndex().isValid() || isColumnHidden(currentIndex().column())) {
    GoTo(
        {current_row(), grid_.IsShown(GridColumn::kName) ? GridColumn::kName : GridColumn::kAlias});
  }
  on_field_changed();
}

void FieldTable::StructInitColumnProps() {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // One column takes up the width that is left: the alias where it is shown, otherwise the name.
  const auto widest = grid_.IsShown(GridColumn::kAlias) ? GridColumn::kAlias : GridColumn::kName;
  for (int section = 0; section < kGridColumns; ++section) {
    const auto column = static_cast<GridColumn>(section);
    // The two letters add room around the caption, which is measured in bold.
    const int caption = metrics.horizontalAdvance(ui::ToQt(grid_.Caption(column)) + "MM");
    setColumnHidden(section, !grid_.IsShown(column));
    horizontalHeader()->setSectionResizeMode(
        section, column == widest ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (column != widest)
      setColumnWidth(section, std::max(kLeastWidths[section].pixels(), caption));
  }
}

// Committing the editor runs setData, which may put a refusal into held_. The row check is
// therefore made only if nothing is held, and the first refusal is the one the user hears of.
bool FieldTable::Commit() {
  if (QWidget* editor = indexWidget(currentIndex()); editor && IsEditing()) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  if (!held_) held_ = grid_.CheckChangedRows();
  return !TellWhatIsHeld();
}

void FieldTable::Tell(const GridNotice& notice) {
  // When a held notice is told, held_ is still set during this move, so that currentChanged does
  // not check the rows and hold a second notice.
  GoTo(notice.cell);
  held_.reset();
  user_.ShowMessage(notice.text, notice.icon);
  setFocus();
}

// Keys that are not taken go on to QTableView, which moves the cursor or starts editing.
void FieldTable::keyPressEvent(QKeyEvent* key) {
  bool taken = false;
  if (!IsEditing() && currentIndex().isValid()) {
    form_.Handle("SSdatagrid1_keypress", [&] { taken = SSdatagrid1_keypress(*key); });
  }
  if (!taken) QTableView::keyPressEvent(key);
}

bool FieldTable::SSdatagrid1_keypress(const QKeyEvent& key) {
  const GridCell cell = CellAt(currentIndex());
  const bool control = key.modifiers() & Qt::ControlModifier;
  const bool alt = key.modifiers() & Qt::AltModifier;
  // Delete alone removes rows selected as a whole; with Ctrl it also removes the rows of selected
  // cells.
  if (key.key() == Qt::Key_Delete) {
    DeleteRows(control);
    return true;
  }
  if (key.key() == Qt::Key_Space || key.key() == Qt::Key_F2 || (alt && key.key() == Qt::Key_Down)) {
    if (!Operate(currentIndex()) && grid_.CanEdit(cell)) edit(currentIndex());
    return true;
  }
  if (control || alt || key.text().isEmpty() || !key.text().front().isPrint()) return false;
  if (cell.column == GridColumn::kInclude) return Operate(currentIndex());

  // In a cell with a list the typed character picks the matching choice without opening the list.
  const std::string typed = ui::FromQt(key.text());
  if (const auto choice = grid_.NextChoice(cell, typed)) StructCellUpdated(cell, *choice);
  // The key is taken when it must not start a text editor: the cell is locked, has a list, or does
  // not allow the character. Otherwise QTableView opens the editor with it.
  return !grid_.CanEdit(cell) || !grid_.Choices(cell).empty() || !grid_.CanType(cell.column, typed);
}

// False for a cell that is neither a list nor a switch.
bool FieldTable::Operate(const QModelIndex& index) {
  const GridCell cell = CellAt(index);
  if (cell.column == GridColumn::kInclude) {
    grid_.ToggleInclude(cell.row);
    model_->Follow();
    return true;
  }
  // No list drops down while a notice is waiting, as its message box is about to open.
  if (grid_.Choices(cell).empty() || held_) return false;
  // The list exists only as the cell's editor, so editing has to start before indexWidget can find
  // it.
  if (!IsEditing()) edit(index);
  if (auto* list = qobject_cast<QComboBox*>(indexWidget(index))) list->showPopup();
  return true;
}

void FieldTable::mousePressEvent(QMouseEvent* event) {
  // Noted before the base class acts, because that makes the pressed cell current and every click
  // would then seem to be on the current cell.
  clicked_current_ = indexAt(event->position().toPoint()) == currentIndex();
  QTableView::mousePressEvent(event);
}

void FieldTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Moving within a row checks nothing; a changed row is checked when the cursor leaves it.
  if (current.row() == previous.row()) return;
  if (!held_) Hold(grid_.CheckChangedRows());
  on_field_changed();
}

// The view is updated after a refusal too, so that the cell shows what the grid really holds.
void FieldTable::StructCellUpdated(GridCell cell, std::string_view text) {
  Hold(grid_.SetCell(cell, text));
  model_->Follow();
  on_field_changed();
}

void FieldTable::DeleteRows(bool current_too) {
  // The set drops duplicates and keeps the rows in order, so its first element is the topmost.
  // After rows 2 and 4 are deleted the cursor goes to row 2, where the former row 3 now stands.
  std::set<int> rows;
  for (const QModelIndex& row : selectionModel()->selectedRows()) rows.insert(row.row());
  if (current_too) {
    for (const QModelIndex& cell : selectedIndexes()) rows.insert(cell.row());
  }
  if (rows.empty()) return;
  grid_.Delete(rows);
  Refresh();
  GoTo({*rows.begin(), CellAt(currentIndex()).column});
}

void FieldTable::GoTo(GridCell cell) {
  selectionModel()->setCurrentIndex(model_->index(cell.row, static_cast<int>(cell.column)),
                                    QItemSelectionModel::ClearAndSelect);
}

// No box can be shown while Qt is closing an editor or moving the cursor, so it waits until then.
void FieldTable::Hold(std::optional<GridNotice> notice) {
  if (!notice) return;
  // Stored at once, so that Commit and currentChanged see the refusal before the timer fires. With
  // this as the timer's context, nothing fires once the control is gone.
  held_ = std::move(notice);
  QTimer::singleShot(0, this,
                     [this] { form_.Handle("StructUpdateBegin", [this] { TellWhatIsHeld(); }); });
}

// When Commit has already told the user, held_ is empty by the time the timer fires, and the
// notice is not shown twice.
bool FieldTable::TellWhatIsHeld() {
  if (!held_ || !isVisible()) return false;
  // Passes a copy, because Tell resets held_ before it reads the notice's text.
  Tell(GridNotice(*held_));
  return true;
}

}  // namespace qv
