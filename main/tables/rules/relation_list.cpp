/*
 * Builds the display lines for a setup's relations and decides whether a relation may be deleted.
 * Both paths read tblRelationships and can end in RemoveRelation: the listing for rows with a
 * missing table, the deletion once no objection is found. Listing can therefore write to the
 * library, and it does so without looking for objections.
 */
#include "main/tables/rules/relation_list.h"

#include <algorithm>
#include <optional>

#include "main/library/links.h"

namespace qv {
namespace {

std::optional<std::string> ObjectionToDeleting(const Library& library,
                                               const RelationRow& relation) {
  if (library.tblSourceDetail.Find({{&FieldRow::setup_id, relation.setup_id},
                                    {&FieldRow::table_id, relation.table_id1},
                                    {&FieldRow::linked_table_id, relation.table_id2}})) {
    return "You must delete all field links to the related table before deleting the relation.";
  }
  const std::vector<RelationRow> all =
      library.tblRelationships.Where({{&RelationRow::setup_id, relation.setup_id}});
  // With A to B and B to C, deleting A to B is refused, because B is a source and this is the one
  // relation that leads to it. A second relation D to B raises the count to 2, and the deletion
  // passes.
  if (std::ranges::count(all, relation.table_id2, &RelationRow::table_id1) > 0 &&
      std::ranges::count(all, relation.table_id2, &RelationRow::table_id2) <= 1) {
    return "You must delete all dependent relations before deleting this one.";
  }
  return std::nullopt;
}

}  // namespace

std::vector<ListedRelation> ListRelations(Library& library, std::string_view setup_id) {
  std::vector<ListedRelation> relations;
  for (const RelationRow& row :
       library.tblRelationships.Where({{&RelationRow::setup_id, setup_id}})) {
    const std::optional<TableRow> from = library.FindTable(row.table_id1);
    const std::optional<TableRow> to = library.FindTable(row.table_id2);
    if (from && to) {
      relations.push_back({row, from->table_alias + " --> " + to->table_alias});
    } else {
      RemoveRelation(library, row);
    }
  }
  return relations;
}

bool DeleteRelation(Library& library, const RelationRow& relation) {
  if (const std::optional<std::string> objection = ObjectionToDeleting(library, relation)) {
    library.services().user.ShowMessage(*objection);
    return false;
  }
  RemoveRelation(library, relation);
  return true;
}

}  // namespace qv
