// Brings a setup's field rows into line with the real tables, which can change behind its back.

#pragma once

#include <optional>
#include <string_view>

#include "main/library/rows.h"
#include "main/tables/open_tables.h"

namespace qv {

enum class VerifyFor {
  kRun,     // a missing destination is made
  kEditor,  // a field that has no row gets one
};

// False when the setup cannot be used; the user has been told why. With `only`, just that table is
// compared, as the row describes it and whether or not it has changed since the last time.
bool VerifySetup(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
                 const std::optional<TableRow>& only = std::nullopt);

}  // namespace qv
