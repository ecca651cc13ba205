/*
 * Shows one small framed message while work goes on, with the hourglass held from its loading to
 * its unloading. StatusBox opens the window, reuses one that is loaded for a new text, or unloads
 * it on "OFF" in any case.
 */
#include "main/dialogs/busy_window.h"

#include "platform/system/text.h"

namespace qv {

BusyWindow::BusyWindow(Desk& desk)
    : Window(desk, {.name = "AxStatus", .width = 4812_twips, .height = 590_twips}) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  lblMessage->setAlignment(Qt::AlignCenter);
  lblMessage->setFrameShape(QFrame::Box);
  lblMessage->setFrameShadow(QFrame::Raised);
  lblMessage->setMargin(16);
  SetLayout(lblMessage, Margins::kNone);
}

void BusyWindow::StatusBox(Desk& desk, std::string_view text) {
  const auto loaded = desk.forms.Loaded<BusyWindow>();
  if (EqualsNoCase(text, "OFF")) {
    for (BusyWindow* window : loaded) window->Unload();
    return;
  }
  BusyWindow& window = loaded.empty() ? desk.forms.Open<BusyWindow>(desk) : *loaded.front();
  ui::SetText(window.lblMessage, text);
  window.FormCenter();
  window.Show();
  // Painted now, as the caller's work may keep the message loop waiting.
  desk.forms.Repaint();
}

void BusyWindow::Form_Load() { desk.forms.BeginHourglass(); }

bool BusyWindow::Form_Unload() {
  desk.forms.EndHourglass();
  return true;
}

}  // namespace qv
