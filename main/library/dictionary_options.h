// Changes to the options of the data dictionary's tables. Each is all or nothing, and its failure
// is the engine's Error.

#pragma once

#include <string_view>

#include "main/library/library.h"

namespace qv {

// The options that the Dictionary Options dialog shows, added or written over the stored ones. The
// default index and the deletion after a transfer, which it does not show, stay as they were.
void StoreDictOptions(Library& library, std::string_view table_id, DictExtrasRow options);

// The options of a table that the dictionary no longer holds.
void RemoveDictOptions(Library& library, const DictExtrasRow& options);

}  // namespace qv
