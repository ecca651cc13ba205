// The Data Dictionary Options dialog.

#pragma once

#include <optional>
#include <string_view>

#include "main/dialogs/desk.h"
#include "main/library/rows.h"
#include "main/tables/dictionary/dictionary_extras.h"

namespace qv {

class Library;

// Stores the global options on OK and answers the table's, which are the caller's to store with
// DictOptionsUpdate. With `global_only` the table's are neither shown nor changed. None when
// cancelled; an icon that was chosen meanwhile stays stored.
std::optional<DictExtrasRow> DictOptionsShow(Desk& desk, Library& library,
                                             const DictExtrasRow& options, std::string_view alias,
                                             bool global_only = false);

}  // namespace qv
