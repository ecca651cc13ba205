// Help that comes unasked: tips for the controls of the editor and its dialogs, and a line in the
// status bar for what the pointer is on.

#pragma once

#include <string>
#include <string_view>

#include <QEvent>
#include <QObject>

#include "main/dialogs/desk.h"
#include "platform/forms/form.h"

namespace qv {

// Watches every window of the program for as long as it lives.
class ToolTips : public QObject {
 public:
  explicit ToolTips(Desk& desk);

  void set_enabled(bool enabled) { enabled_ = enabled; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  Desk& desk_;
  bool enabled_ = true;
};

// Shows the tt[...] item of a menu item's or a button's tag, in the words that fit the library.
void ShowStatusHelp(Desk& desk, std::string_view tag);

}  // namespace qv
