/*
 * Stores which source field feeds which destination field, and the relations between the tables
 * that such links join. A link lives in two columns of the source field's own row, while a
 * relation is a row by itself, numbered within its setup. Linking writes the field first and then
 * adds the relation if the two tables have none. The helpers that write open no transaction of
 * their own, so a caller that makes several writes holds one around them and commits last.
 */
#include "main/library/links.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "main/library/aliases.h"
#include "main/library/field_rows.h"
#include "main/library/library_writes.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Puts the relation after all that the setup has.
RelationRow AddRelation(Library& library, RelationRow relation) {
  // The header's count alone is not relied on, since a stored relation may have a higher number.
  // With relations numbered 1 and 3 and a count of 2, the new number is max(2, 3) + 1 = 4, and the
  // header's count becomes 4 too.
  for (const RelationRow& other :
       library.tblRelationships.Where({{&RelationRow::setup_id, relation.setup_id}})) {
    relation.order_num = std::max(relation.order_num, other.order_num);
  }
  Writable(library).tblSetupHeader.Change(
      {{&SetupRow::setup_id, relation.setup_id}}, [&](SetupRow& header) {
        header.num_relations = std::max(header.num_relations, relation.order_num) + 1;
        relation.order_num = header.num_relations;
      });
  return Writable(library).tblRelationships.Add(std::move(relation));
}

// Leaves an existing relation as it is, with its update type. A missing setup makes Get throw,
// which keeps the caller from committing the link it has just stored.
void EnsureRelation(Library& library, const std::string& source_id, const TableRow& destination) {
  if (FindRelation(library, source_id, destination)) return;
  const SetupRow setup = library.tblSetupHeader.Get({{&SetupRow::setup_id, destination.setup_id}});
  // Either condition is enough: an export, or a destination on a server, gets "O", and everything
  // else gets "A".
  const bool overwrite = setup.IsExport() || db::KindOf(destination.database_connect).is_server();
  AddRelation(library, {.setup_id = setup.setup_id,
                        .table_id1 = source_id,
                        .table_id2 = destination.table_id,
                        .update_type = overwrite ? "O" : "A"});
}

// Changes the two link columns in the stored row, so the rest of a source row that the caller read
// earlier is not written back. A default FieldRow as destination clears the link.
void StoreLink(Library& library, const FieldRow& source, const FieldRow& destination) {
  Writable(library).tblSourceDetail.Change(
      {{&FieldRow::setup_id, source.setup_id}, {&FieldRow::field_order, source.field_order}},
      [&](FieldRow& row) {
        row.linked_table_id = destination.table_id;
        row.linked_field_alias = destination.field_alias;
      });
}

}  // namespace

std::vector<FieldRow> LinkedFields(const Library& library, const SetupRow& setup) {
  const Match<FieldRow> of_setup{&FieldRow::setup_id, setup.setup_id};
  std::vector<FieldRow> fields =
      setup.sort_fields != 0
          ? library.tblSourceDetail.Where({of_setup}, {&FieldRow::table_id, &FieldRow::field_alias})
          : library.tblSourceDetail.Where({of_setup}, {&FieldRow::physical_order});
  std::erase_if(fields, [](const FieldRow& field) { return !field.IsLinked(); });
  return fields;
}

std::optional<RelationRow> FindRelation(const Library& library, std::string_view from_id,
                                        const TableRow& to) {
  return library.tblRelationships.Find({{&RelationRow::setup_id, to.setup_id},
                                        {&RelationRow::table_id1, from_id},
                                        {&RelationRow::table_id2, to.table_id}});
}

// A setup that is not found does not settle the answer: the relations are still searched.
bool IsReached(const Library& library, const TableRow& table) {
  const auto setup = library.FindSetup(table.setup_id);
  return (setup && setup->source_table_id == table.table_id) ||
         library.tblRelationships.Find(
             {{&RelationRow::setup_id, table.setup_id}, {&RelationRow::table_id2, table.table_id}});
}

void LinkField(Library& library, const FieldRow& source, const FieldRow& destination) {
  db::Transaction transaction(library.services().engine);
  StoreLink(library, source, destination);
  // The table is looked up by its id alone, and its row supplies the setup in which the relation
  // is sought or added.
  EnsureRelation(library, source.table_id,
                 library.tblTables.Get({{&TableRow::table_id, destination.table_id}}));
  transaction.Commit();
}

namespace {

// Makes aliases comparable whatever their case or outer blanks: " City" and "CITY" both give
// "CITY".
std::string AliasKey(const FieldRow& field) { return Upper(Trim(field.field_alias)); }

// The destination fields that a table-to-table link may take, by alias.
std::map<std::string, FieldRow> MatchTargets(const Library& library, const TableRow& destination) {
  std::map<std::string, FieldRow> targets;
  for (const FieldRow& field : library.FieldsOf(destination)) {
    if (field.include && field.field_type != db::FieldType::kCounter) {
      // Where two fields share a key, the first one read is kept and later ones are passed over.
      targets.try_emplace(AliasKey(field), field);
    }
  }
  return targets;
}

// False for a field without a link, and for one that already points at this destination, even if
// the alias differs in case or outer blanks.
bool LinksElsewhere(const FieldRow& source, const FieldRow& destination) {
  return source.IsLinked() &&
         (source.linked_table_id != destination.table_id ||
          !EqualsNoCase(Trim(source.linked_field_alias), Trim(destination.field_alias)));
}

}  // namespace

std::vector<FieldRow> LinksReplacedByMatching(const Library& library, const TableRow& source,
                                              const TableRow& destination) {
  const std::map<std::string, FieldRow> targets = MatchTargets(library, destination);
  std::vector<FieldRow> replaced;
  for (const FieldRow& field : library.FieldsOf(source)) {
    const auto target = targets.find(AliasKey(field));
    // These conditions mirror those by which LinkMatchingFields picks its fields. If one changes
    // without the other, the user is asked about the wrong links.
    if (field.include && target != targets.end() && LinksElsewhere(field, target->second)) {
      replaced.push_back(field);
    }
  }
  return replaced;
}

bool LinkReplacesAnother(const FieldRow& source, const FieldRow& destination) {
  return LinksElsewhere(source, destination);
}

void LinkMatchingFields(Library& library, const TableRow& source, const TableRow& destination) {
  db::Transaction transaction(library.services().engine);
  const std::map<std::string, FieldRow> targets = MatchTargets(library, destination);
  Writable(library).tblSourceDetail.Change(
      {{&FieldRow::setup_id, source.setup_id}, {&FieldRow::table_id, source.table_id}},
      [&](FieldRow& field) {
        const auto target = targets.find(AliasKey(field));
        // A field without a partner keeps whatever link it has.
        if (!field.include || target == targets.end()) return;
        field.linked_table_id = destination.table_id;
        field.linked_field_alias = target->second.field_alias;
      });
  // Runs even when no field matched, so the tables end up related in any case.
  EnsureRelation(library, source.table_id, destination);
  transaction.Commit();
}

void UnlinkFields(Library& library, const std::vector<FieldRow>& source_fields) {
  db::Transaction transaction(library.services().engine);
  for (const FieldRow& field : source_fields) StoreLink(library, field, FieldRow{});
  transaction.Commit();
}

RelationRow RelateTables(Library& library, const FieldRow& key, const TableRow& related) {
  const bool look_up = related.side() == Side::kSource;
  // Field order 12 becomes "[12]".
  const std::string key_list = fmt::format("[{}]", key.field_order);
  if (auto relation = FindRelation(library, key.table_id, related)) {
    // Only the copy to be returned is altered here; the stored row changes when it is passed to
    // SaveRelation. A relation that is not a look-up keeps its update type.
    relation->field_order1 = key_list;
    if (look_up) relation->update_type = 'L';
    return *relation;
  }
  db::Transaction transaction(library.services().engine);
  const RelationRow relation = AddRelation(library, {.setup_id = related.setup_id,
                                                     .table_id1 = key.table_id,
                                                     .table_id2 = related.table_id,
                                                     .field_order1 = look_up ? key_list : "",
                                                     .update_type = look_up ? "L" : "A"});
  transaction.Commit();
  return relation;
}

FieldRow AddCalculatedCopy(Library& library, const FieldRow& field) {
  db::Transaction transaction(library.services().engine);
  FieldRow copy = field;
  copy.field_order = IssueFieldOrder(library, field.setup_id, Side::kSource);
  copy.field_alias = UniqueFieldAlias(library, Side::kSource, copy);
  if (!copy.field_alias.ends_with("()")) copy.field_alias += "()";
  // The doubled braces print as single ones, so a copy of field 12 is named "[{12}]" and refers to
  // its original by field order, not by alias.
  copy.field_name = fmt::format("[{{{}}}]", field.field_order);
  copy.calculated = true;
  copy.must_format = true;
  // The copy began with the original's link, which would otherwise give the destination field a
  // second source.
  copy.linked_table_id.clear();
  copy.linked_field_alias.clear();
  // The row that Add answers has its bookmark, so the caller can save it later.
  copy = Writable(library).tblSourceDetail.Add(std::move(copy));
  transaction.Commit();
  return copy;
}

// The relation must have been read or added before, as Save writes over its stored row. One
// transaction keeps it and the setup's transfer type in step.
void SaveRelation(Library& library, const RelationRow& relation, std::string_view transfer_type) {
  db::Transaction transaction(library.services().engine);
  Writable(library).tblRelationships.Save(relation);
  if (!transfer_type.empty()) {
    Writable(library).tblSetupHeader.Change(
        {{&SetupRow::setup_id, relation.setup_id}},
        [&](SetupRow& setup) { setup.transfer_type = std::string(transfer_type); });
  }
  transaction.Commit();
}

// Works on its own copy, so the caller's relation still has the old keys afterwards.
void ForgetRelationKeys(Library& library, RelationRow relation) {
  relation.index_tag = relation.index_file = relation.field_order1 = relation.field_order2 = "";
  Writable(library).tblRelationships.Save(relation);
}

// The header's count is not lowered, so a number is not given out again: after relation 3 of 3 is
// removed, AddRelation numbers the next one 4.
void RemoveRelation(Library& library, const RelationRow& relation) {
  Writable(library).tblRelationships.Delete(relation);
}

// Always takes number 1 and leaves the header alone, so it suits only a setup without relations.
// AddRelation finds this row later: with a header count of 0, the next number is max(0, 1) + 1 =
// 2.
void RelateSourceAndDestination(Library& library, std::string_view setup_id,
                                std::string_view source_id, std::string_view destination_id,
                                bool overwrites) {
  Writable(library).tblRelationships.Add({.setup_id = std::string(setup_id),
                                          .table_id1 = std::string(source_id),
                                          .table_id2 = std::string(destination_id),
                                          .update_type = overwrites ? "O" : "A",
                                          .order_num = 1});
}

}  // namespace qv
