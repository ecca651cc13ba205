#include "main/dialogs/relationships.h"

namespace qv {

void EditRelationships(Desk&, std::string_view) {}

void EditRelation(Desk&, const RelationRow&) {}

}  // namespace qv
