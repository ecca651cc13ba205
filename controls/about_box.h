// The About box of the client control. A designer asks for a popup, and showing that opens the box.

#pragma once

#include <functional>

class QDialog;
class QObject;

namespace qv {

// Each load of the library is counted. There is a popup from the first load at design time until
// the last load is undone.
void CountLoad(bool run_time);
void CountUnload();

// Makes the popup and returns what shows it. Empty while one is open, and in a host without Qt.
std::function<void()> CreateAboutPopup();

enum class AboutPopupMessage { kShow, WM_OPENABOUTDLG, kDestroy };
enum class AboutDialogMessage { kInitialize, kCommand };

extern "C" {
[[gnu::visibility("default")]] void ABOUTWNDPROC(QObject* popup, AboutPopupMessage message);
[[gnu::visibility("default")]] void ABOUTDLGPROC(QDialog* dialog, AboutDialogMessage message);
}

}  // namespace qv
