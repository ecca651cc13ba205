/*
 * Runs a modal dialog whose answer travels in the STATUS item of its tag. Ask clears the item,
 * shows the dialog and then reads what Finish wrote before hiding it.
 */
#include "main/dialogs/dialog.h"

#include <utility>

#include "main/common/tag.h"

namespace qv {

bool Dialog::Ask() {
  // An answer left from an earlier use would otherwise count for this one.
  RemoveTag(tag, "STATUS[]");
  ShowModal();
  if (status().empty()) AddTag(tag, "STATUS", "CANCEL");
  return status() == "OK";
}

std::string Dialog::status() const { return GetTag(tag, "STATUS"); }

void Dialog::SetButtons(QPushButton* ok, QPushButton* cancel, std::string ok_label) {
  if (ok)
    OnClick(
        ok, [this] { Ok(); }, std::move(ok_label));
  if (cancel) OnClick(cancel, [this] { Cancel(); });
  SetKeyButtons(ok, cancel);
}

void Dialog::Finish(std::string_view status) {
  AddTag(tag, "STATUS", status);
  Hide();
}

void Dialog::Form_Load() {
  FormCenter();
  desk.host.EventFormLoad(*this);
}

bool Dialog::Form_Unload() {
  if (isVisible()) Cancel();
  return !isVisible();
}

}  // namespace qv
