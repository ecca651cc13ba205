// The options of a dictionary table: what may be done in its browse window, which transfers it
// allows, and which files those ask for.

#pragma once

#include <string>
#include <string_view>

#include "main/library/dictionary_options.h"
#include "main/library/library.h"

namespace qv {

// The options that a table starts with: its template's, or the defaults.
DictExtrasRow DictOptionsTags(const Library& library, std::string_view table_id,
                              std::string_view dict_table_id);

// Stores them, and notes which directions the dictionary allows now. Does nothing for a table that
// is not stored in the dictionary.
void DictOptionsUpdate(Library& library, std::string_view table_id, DictExtrasRow options);

DictionaryGlobals ReadDictionaryGlobals(const Library& library);
// An empty word for a setup is "Setup". The settings take the word, and the directions that the
// dictionary allows are worked out anew.
void StoreDictionaryGlobals(Library& library, DictionaryGlobals globals);

}  // namespace qv
