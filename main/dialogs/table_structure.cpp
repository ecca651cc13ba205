/*
 * Opens a draft, lets the dialog edit it, and then cleans up and offers a relation for review.
 * Each stage has its own Attempt, so a failure in the first does not keep the cleanup from
 * running.
 */
#include "main/dialogs/table_structure.h"

#include <optional>

#include "main/dialogs/relationships.h"
#include "main/dialogs/structure/structure_dialog.h"
#include "main/tables/structure/draft.h"
#include "main/tables/structure/saving.h"

namespace qv {

bool TblStructureActivate(Desk& desk, OpenTables& tables, StructureRequest& request) {
  StructureDraft draft(tables, request);
  // Stays false if opening or the dialog fails, so the draft is discarded as after Cancel.
  bool saved = false;
  desk.services.Attempt("TblStructureActivate", [&] {
    draft.Open();
    desk.user.SetStatusLine("Ready");
    saved = StructureDialog(desk, draft).Ask();
  });
  desk.services.Attempt("TablesCleanUp", [&] {
    desk.user.SetStatusLine("Ready");
    if (!saved) draft.Discard();
    tables.dvCloseFiles();
  });
  if (!saved) return false;

  desk.services.Attempt("qvTableOK", [&] {
    if (const auto relation = RelationToReview(tables.library(), request))
      EditRelation(desk, tables.library(), *relation);
    desk.frame().menusupdate();
  });
  return true;
}

bool ModifyTable(Desk& desk, OpenTables& tables, std::string_view table_id,
                 std::string_view destination_id, bool at_run_time) {
  std::optional<StructureRequest> request =
      RequestToModify(tables.library(), table_id, destination_id, at_run_time);
  // Without a request no dialog opens and the result is false.
  return request && TblStructureActivate(desk, tables, *request);
}

}  // namespace qv
