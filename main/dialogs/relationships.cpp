/*
 * Shows the list of relations for a copied setup id, or a single relation, whose dialog is built
 * and asked inside one Attempt call.
 */
#include "main/dialogs/relationships.h"

#include <string>

#include "main/dialogs/rules/relation_dialog.h"
#include "main/dialogs/rules/relation_list_dialog.h"

namespace qv {

void EditRelationships(Desk& desk, Library& library, std::string_view setup_id) {
  RelationListDialog(desk, library, std::string(setup_id)).Ask();
}

void EditRelation(Desk& desk, Library& library, const RelationRow& relation) {
  desk.services.Attempt("RelationActivate", [&] { RelationDialog(desk, library, relation).Ask(); });
}

}  // namespace qv
