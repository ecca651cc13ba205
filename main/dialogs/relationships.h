// The dialogs that edit how a setup's tables are related. Saving may turn an import into an export.

#pragma once

#include <string_view>

#include "main/dialogs/desk.h"
#include "main/library/rows.h"

namespace qv {

class Library;

// The list of a setup's relations.
void EditRelationships(Desk& desk, Library& library, std::string_view setup_id);

// One relation that is in the library, shown as given here and stored on OK.
void EditRelation(Desk& desk, Library& library, const RelationRow& relation);

}  // namespace qv
