// The browse window that is a child of the main window, and stays until the user closes it.

#pragma once

#include <string>

#include "main/dialogs/browse/record_grid.h"
#include "main/dialogs/window.h"

namespace qv {

class BrowseWindow : public Window {
 public:
  BrowseWindow(Desk& desk, std::string caption, RowCache rows, std::string_view rights,
               ui::Twips width = 8335_twips);

  RecordGrid& grid() { return *grdRecords; }

 private:
  void Form_Load() override;
  bool Form_Unload() override { return grdRecords->Finish(); }
  void keyPressEvent(QKeyEvent* key) override;

  RecordGrid* grdRecords = ui::Named(
      "SSDataGrid1", new RecordGrid(desk.services, desk.forms, desk.tables, "BrowseData1"));
};

}  // namespace qv
