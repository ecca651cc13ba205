#include "main/dialogs/replacements.h"

namespace qv {

void EditReplacements(Desk&, std::string_view) {}

}  // namespace qv
