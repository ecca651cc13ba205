// The base of the program's windows: a form with the desk, the program's look and its placing.

#pragma once

#include <string>

#include <QAbstractButton>

#include "main/dialogs/desk.h"
#include "platform/forms/form.h"

namespace qv {

// A handler connected with OnClick, On and their kin runs within Services::Attempt: a failure opens
// the error window under the handler's label, and Retry runs the handler again.
class Window : public ui::Form {
 public:
  Window(Desk& desk, ui::FormSpec spec);

  // Each gives the window the program's look and then places it: in the middle of the screen, in
  // the middle of the parent, or over the main window.
  void FormCenter();
  void FormCenterOn(const ui::Form& parent);
  void FormCenterMain();
  // The look alone: the fonts, and a raised or flat face.
  void FormInit();
  void Ctl3dForm();

 protected:
  // The button, if there is one, and F1 open the help at that context.
  void OnHelp(QAbstractButton* button, int context);

  Desk& desk;

 private:
  void CenterWithin(const QRect& area);
};

}  // namespace qv
