// The options of the data dictionary and of its tables.

#pragma once

#include <optional>
#include <string_view>

#include "main/dialogs/desk.h"
#include "main/library/rows.h"

namespace qv {

// The options that a table starts with: its template's, or the defaults.
DictExtrasRow DictOptionsTags(const Library& library, std::string_view table_id,
                              std::string_view dict_table_id);

// Stores the global options on OK and answers the table's, which are the caller's to store.
std::optional<DictExtrasRow> DictOptionsShow(Desk& desk, const DictExtrasRow& options,
                                             std::string_view alias);

void DictOptionsUpdate(Library& library, std::string_view table_id, DictExtrasRow options);

}  // namespace qv
