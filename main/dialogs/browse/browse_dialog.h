// The modal browse window, in which the range of a worksheet is also picked.

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "main/dialogs/browse/record_grid.h"
#include "main/dialogs/dialog.h"

namespace qv {

// One of the Show functions gives it its content.
class BrowseDialog : public Dialog {
 public:
  BrowseDialog(Desk& desk, std::string caption);

  void ShowRecords(RowCache rows, std::string_view rights);
  void ShowWorksheet(RowCache rows);
  // Show All leads on to picking another range.
  void ShowRangeInEffect(RowCache rows, std::function<RowCache()> open_whole_sheet);
  void ShowSheetToPickFrom(RowCache whole_sheet);

  // After OK: the selected rows, over all columns.
  std::string PickedRange() const;

 private:
  void Ok() override;
  void Cancel() override;
  void keyPressEvent(QKeyEvent* key) override;

  void ShowNote(std::string_view note);
  void ShowButtons(std::string_view ok_caption, bool ok_enabled);
  QItemSelectionRange SelectedBlock() const;

  std::function<RowCache()> open_whole_sheet_;  // while a range is in effect

  RecordGrid* grdRecords = ui::Named(
      "SSDataGrid1", new RecordGrid(desk.services, desk.forms, desk.tables, "Browse2Data1"));
  QLabel* lblWksInstructions = ui::Paragraph("lblWksInstructions");
  QWidget* vsWksFrame = ui::Named("vsWksFrame", ui::Group("", lblWksInstructions));
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
};

}  // namespace qv
