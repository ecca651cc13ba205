#include "main/dialogs/relationships.h"

#include <string>

#include "main/dialogs/rules/relation_dialog.h"
#include "main/dialogs/rules/relation_list_dialog.h"

namespace qv {

void EditRelationships(Desk& desk, std::string_view setup_id) {
  RelationListDialog(desk, std::string(setup_id)).Ask();
}

void EditRelation(Desk& desk, const RelationRow& relation) {
  desk.services.Attempt("RelationActivate", [&] { RelationDialog(desk, relation).Ask(); });
}

}  // namespace qv
