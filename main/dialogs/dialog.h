// The base of the modal dialogs. One lives on its caller's stack:
//
//   AddIndexDialog dialog(desk, fields);
//   if (dialog.Ask()) Use(dialog.expression());
//
// choice_window.h and error_window.h are small examples.

#pragma once

#include <string>
#include <string_view>

#include <QPushButton>

#include "main/dialogs/window.h"

namespace qv {

class Dialog : public Window {
 public:
  using Window::Window;

  // Shows the dialog modally; true when it answers STATUS[OK]. Without a display it is cancelled.
  bool Ask();
  // The STATUS item of the tag.
  std::string status() const;

 protected:
  // Lets the buttons, and Enter and Escape, call Ok and Cancel. Either may be null.
  void SetButtons(QPushButton* ok, QPushButton* cancel, std::string ok_label = {});

  // An override checks and saves, and calls these when the dialog may go.
  virtual void Ok() { Finish("OK"); }
  virtual void Cancel() { Finish("CANCEL"); }
  // Writes the answer into the tag and hides the dialog.
  void Finish(std::string_view status);

  // Centres the dialog and tells the host of it. An override calls this last.
  void Form_Load() override;
  // Closing is Cancel.
  bool Form_Unload() override;
};

}  // namespace qv
