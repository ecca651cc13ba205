// The options of a dictionary table: what may be done in its browse window, which transfers it
// allows, and which files those ask for.

#pragma once

#include <string_view>

#include "main/library/library.h"

namespace qv {

// The options that a table starts with: its template's, or the defaults.
DictExtrasRow DictOptionsTags(const Library& library, std::string_view table_id,
                              std::string_view dict_table_id);

// Stores them, and notes which directions the dictionary allows now. Does nothing for a table that
// is not stored in the dictionary.
void DictOptionsUpdate(Library& library, std::string_view table_id, DictExtrasRow options);

}  // namespace qv
