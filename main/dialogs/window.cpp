/*
 * Gives windows their look and place. The three centring methods choose an area, and CenterWithin
 * applies face and font, fits the size and moves the frame, in that order because the font affects
 * the size.
 */
#include "main/dialogs/window.h"

#include <algorithm>
#include <utility>

#include <QScreen>
#include <QShortcut>

#include "main/common/tag.h"

namespace qv {

Window::Window(Desk& desk, ui::FormSpec spec) : Form(desk.forms, std::move(spec)), desk(desk) {}

void Window::FormCenter() {
  CenterWithin(is_child() ? frame().parentWidget()->rect() : screen()->availableGeometry());
}

void Window::FormCenterOn(const ui::Form& parent) {
  // A child lives inside the main window's area, and a minimized parent has no useful place.
  if (is_child() || parent.isMinimized()) return FormCenter();
  CenterWithin({parent.mapToGlobal(QPoint()), parent.size()});
}

// A child window stands left of the middle, where it leaves the links of a setup in view.
void Window::FormCenterMain() {
  // The main form may be missing, or be this very window.
  desk.gMainForm&& desk.gMainForm != this ? FormCenterOn(*desk.gMainForm) : FormCenter();
  if (!is_child()) return;
  frame().move(std::max(frame().x() / 2 - (400_twips).pixels(), 0),
               std::max(frame().y() - (50_twips).pixels(), 0));
}

void Window::FormInit() {
  QFont weight;
  weight.setBold(desk.settings.gAppSettings.FontBold);
  setFont(weight);
}

void Window::Ctl3dForm() {
  // The tag or a non-dialog type opts out.
  if (HasFlag(tag, "3D[OFF]") || windowType() != Qt::Dialog) return;
  setBackgroundRole(desk.settings.g3DForms ? QPalette::Window : QPalette::Base);
}

void Window::OnHelp(QAbstractButton* button, int context) {
  const auto show_help = [this, context] { desk.ShowHelp(context); };
  // Without a button, F1 alone opens the help.
  if (button) OnClick(button, show_help);
  auto* key = new QShortcut(Qt::Key_F1, this);
  key->setContext(Qt::WidgetWithChildrenShortcut);
  On(key, &QShortcut::activated, show_help, "ShowHelp");
}

void Window::CenterWithin(const QRect& area) {
  Ctl3dForm();
  FormInit();
  Fit();
  const QSize room = (area.size() - FramedSize()) / 2;
  // A window that leaves no room on either axis stays where it is.
  if (frame().isMinimized() || frame().isMaximized() || room.isEmpty()) return;
  frame().move(area.topLeft() + QPoint(room.width(), room.height()));
}

}  // namespace qv
