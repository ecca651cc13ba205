#include "main/dialogs/field_properties.h"

namespace qv {

bool EditField(Desk&, const FieldRow&) { return {}; }

bool AddCalculatedField(Desk&, const TableRow&) { return {}; }

}  // namespace qv
