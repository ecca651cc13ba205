// Checking a table's definition and storing it: in the library, and for a text file in TEXT.INI.
// The table itself is not touched.

#pragma once

#include <functional>
#include <optional>

#include "main/library/rows.h"
#include "main/tables/structure/draft.h"

namespace qv {

// The first thing that keeps a draft from being saved, and where the user can mend it.
struct StructureFlaw {
  enum class Place { kGrid, kImpliedDecimals, kDelimiter };

  Place place;
  GridNotice notice;
};
std::optional<StructureFlaw> FindFlaw(const StructureDraft& draft);

// A Paradox table cannot be made without one.
bool LacksPrimaryIndex(const StructureDraft& draft);

// Stores the table, with the one on the other side where the request asks for both, in one
// transaction of which `store_options` is part. After a failure the draft can be saved again.
void qvTableOK(StructureDraft& draft, const std::function<void()>& store_options = {});

// The relation that the user is to review after a new import destination was saved, if any.
std::optional<RelationRow> RelationToReview(const Library& library,
                                            const StructureRequest& request);

}  // namespace qv
