/*
 * Shows the list dialog inside Attempt, so that its constructor, which already reads the rules,
 * runs there too.
 */
#include "main/dialogs/replacements.h"

#include <string>

#include "main/dialogs/rules/replacement_list_dialog.h"

namespace qv {

void EditReplacements(Desk& desk, Library& library, std::string_view setup_id) {
  desk.services.Attempt("ReplacementFillCombo",
                        [&] { ReplacementListDialog(desk, library, std::string(setup_id)).Ask(); });
}

}  // namespace qv
