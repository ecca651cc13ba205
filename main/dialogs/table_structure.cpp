#include "main/dialogs/table_structure.h"

namespace qv {

bool TblStructureActivate(Desk&, StructureRequest&) { return {}; }

bool ModifyTable(Desk&, std::string_view, std::string_view, bool) { return {}; }

}  // namespace qv
