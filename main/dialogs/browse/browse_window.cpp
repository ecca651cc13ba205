#include "main/dialogs/browse/browse_window.h"

#include <utility>

namespace qv {

BrowseWindow::BrowseWindow(Desk& desk, std::string caption, RowCache rows, std::string_view rights,
                           ui::Twips width)
    : Window(desk, {.name = "qvBrowse",
                    .caption = std::move(caption),
                    .width = width,
                    .height = 5100_twips,
                    .frame = ui::Frame::kChild}) {
  SetLayout(SSDataGrid1->WithHeader());
  OnHelp(nullptr, kBrowseHelp);
  SSDataGrid1->Browse(std::move(rows), rights);
  SSDataGrid1->setFocus();
}

void BrowseWindow::Form_Load() {
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

}  // namespace qv
