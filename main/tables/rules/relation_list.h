// Listing the relations of a setup, and deleting one.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

struct ListedRelation {
  RelationRow row;
  std::string line;  // "Orders --> Archive"
};

// A relation that has lost one of its tables is deleted on the way.
std::vector<ListedRelation> ListRelations(Library& library, std::string_view setup_id);

// False, after a message, while fields are linked through it or other relations depend on it.
bool DeleteRelation(Library& library, const RelationRow& relation);

}  // namespace qv
