// The dialogs that edit a setup's search-and-replace rules.

#pragma once

#include <string_view>

#include "main/dialogs/desk.h"

namespace qv {

class Library;

void EditReplacements(Desk& desk, Library& library, std::string_view setup_id);

}  // namespace qv
