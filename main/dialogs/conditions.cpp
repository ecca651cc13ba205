#include "main/dialogs/conditions.h"

namespace qv {

std::string EditConditions(Desk&, const ConditionsRequest&) { return {}; }

}  // namespace qv
