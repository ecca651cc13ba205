#include "main/dialogs/browse/browse_window.h"

#include <utility>

#include <QKeyEvent>

namespace qv {

BrowseWindow::BrowseWindow(Desk& desk, std::string caption, RowCache rows, std::string_view rights,
                           ui::Twips width)
    : Window(desk, {.name = "qvBrowse",
                    .caption = std::move(caption),
                    .width = width,
                    .height = 5100_twips,
                    .frame = ui::Frame::kChild}) {
  SetLayout(grdRecords->WithHeader());
  OnHelp(nullptr, kBrowseHelp);
  grdRecords->Browse(std::move(rows), rights);
  grdRecords->setFocus();
}

void BrowseWindow::Form_Load() {
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

// Escape closes the window, as it closes the modal browse. The grid takes it first while a cell or
// a record is being edited, to undo the changes.
void BrowseWindow::keyPressEvent(QKeyEvent* key) {
  if (key->key() != Qt::Key_Escape) return Window::keyPressEvent(key);
  close();
}

}  // namespace qv
