// The grid of the browse windows. It fetches the rows that come into view, and saves the row that
// was edited when the user leaves it.

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "main/common/services.h"
#include "main/dialogs/browse/grid_model.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "platform/forms/layout.h"

namespace qv {

inline constexpr int kBrowseHelp = 140;

// It lets go of its table whenever the program closes tables, leaves it alone during a run, and
// opens it again when the user comes back.
class RecordGrid : public QTableView {
 public:
  // The table's failures are reported under the label. The open tables tell it when they close.
  RecordGrid(Services& services, ui::Forms& forms, OpenTables& tables, std::string error_label);

  // The grid below its header panel, for the window's layout.
  ui::Item WithHeader();
  // In place of what it showed before.
  void Browse(RowCache rows, std::string_view rights);
  // Saves what is being edited and closes the table for good. False when the record is refused and
  // the user wants to keep it.
  bool Finish();
  // See GridModel.
  void CaptionColumnsByLetter() { model_->CaptionColumnsByLetter(); }

  std::function<void()> on_written = [] {};
  std::function<void()> on_selection_changed = [] {};

  QSize sizeHint() const override;

 private:
  void keyPressEvent(QKeyEvent* key) override;
  void keyboardSearch(const QString&) override {}  // it would see only the rows that are cached
  void focusInEvent(QFocusEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& cell,
                                                       const QEvent* event) const override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  bool TakeKey(const QKeyEvent& key);
  void FitColumns();
  void ShowPlace();
  std::optional<QString> TextToEdit(const QModelIndex& cell);
  void EndCellEdit();

  bool IsTableBusy() const;
  // The work's failure is reported, and then the answer is false.
  bool UseTable(const std::function<void()>& work);
  void FetchSoon();
  void FetchView();
  bool SaveDraft();
  void TellRefusal();
  void DeleteRecord();

  Services& services_;
  ui::Forms& forms_;
  OpenTables& tables_;
  const std::string error_label_;
  std::unique_ptr<GridModel> model_;
  std::shared_ptr<void> closing_;
  bool using_table_ = false;
  bool finished_ = false;
  bool fitted_to_rows_ = false;  // the columns are sized to the first rows, once they are there

  // Qt's view must not be interrupted by a box or by a host, so both wait for the message loop.
  QTimer fetch_timer_;
  QTimer refusal_timer_;
  std::optional<Error> refusal_;
  std::optional<int> refused_column_;

  QLabel* lblRecordNumber = ui::Label("SSHData1");
  QLabel* lblKeys = ui::Label("lblKeys");
};

}  // namespace qv
