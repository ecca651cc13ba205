/*
 * Unless either keyword is set, switches the dictionary on and hides design items.
 */
#include "main/runtime/design_mode.h"

namespace qv {

void DesignMode(Desk& desk) {
  if (desk.settings.HasKeyword("[DESIGNMODE]") || desk.settings.HasKeyword("[DICT-ON]")) return;
  desk.settings.gDictionaryOn = true;
  desk.frame().HideDesignItems();
}

}  // namespace qv
