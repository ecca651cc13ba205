// Brings a setup's field rows into line with the real tables, which can change behind its back.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"

namespace qv {

enum class VerifyFor {
  kRun,     // a missing destination is made
  kEditor,  // a field that has no row gets one
};

// One field row that a verification changed or removed, or that it found gone, so that a run can
// log each on a line of its own.
struct FieldNote {
  std::string table;  // its alias
  std::string field;  // its name, in brackets
  std::string what;
};

// False when the setup cannot be used; the user has been told why, and neither the library nor a
// table has been changed. With `only`, just that table is compared, as the row describes it and
// whether or not it has changed since the last time.
//
// A field that is gone from its table stops the verification, unless a host has allowed the run to
// drop it. Even then, one that a relation key, a selection rule, a calculated field or an index
// uses is kept and stops it: without the field, they would select, match or compute something else.
// So does a field of a text file, whose row holds the place of a column.
bool VerifySetup(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
                 const std::optional<TableRow>& only = std::nullopt,
                 std::vector<FieldNote>* notes = nullptr);

}  // namespace qv
