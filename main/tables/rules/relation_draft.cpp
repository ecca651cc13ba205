/*
 * Edits the relationship between two tables: its type, the index or field it links to, the source
 * fields used as keys and its condition set. ReadIndexes has to run before the calls that look at
 * indexes, as they rely on the description it leaves in related_. Where the second table's kind
 * has no indexes, target holds a field alias instead of an index name. Check tells whether target
 * and keys fit together, and Save writes them without asking it.
 */
#include "main/tables/rules/relation_draft.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "main/common/file_names.h"
#include "main/common/tokens.h"
#include "main/library/field_rows.h"
#include "main/library/links.h"
#include "main/library/transfer_databases.h"
#include "main/tables/table/same_table.h"
#include "main/tables/table/table_description.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum RelationType;

// The type is stored as a single letter in either case; anything else, blank included, gives
// kUnknown.
RelationType TypeOf(const RelationRow& relation) {
  for (const RelationType type : {kOverwrite, kAppend, kMerge, kLookUp}) {
    if (Upper(relation.update_type) == std::string{static_cast<char>(type)}) return type;
  }
  return kUnknown;
}

// The fields of a list such as "[3],[4]", as far as they exist.
std::vector<FieldRow> KeyFields(const Library& library, const TableRow& table, Side side,
                                std::string_view list) {
  // Stops at the first field that is gone instead of skipping it, because keys belong to index
  // fields by position. With field 9 missing, "[3],[9],[4]" gives only field 3; skipping would
  // move field 4 into second place.
  std::vector<FieldRow> fields;
  for (const std::string& item : Split(list, ",")) {
    const auto field = library.FindField(side, table.setup_id, IntVal(Unbracketed(Trim(item))));
    if (!field) break;
    fields.push_back(*field);
  }
  return fields;
}

std::string KeyList(const std::vector<FieldRow>& fields) {
  std::vector<std::string> items;
  for (const FieldRow& field : fields) items.push_back(fmt::format("[{}]", field.field_order));
  return Join(items, ",");
}

std::vector<std::string> AliasesOf(const std::vector<FieldRow>& fields) {
  std::vector<std::string> aliases;
  for (const FieldRow& field : fields) aliases.emplace_back(Trim(field.field_alias));
  return aliases;
}

std::string OrUndefined(const std::string& text) { return text.empty() ? "UNDEFINED" : text; }

}  // namespace

RelationDraft::RelationDraft(Library& library, const RelationRow& relation)
    : type(TypeOf(relation)),
      target(relation.index_tag),
      condition_id(relation.condition_id),
      library_(library),
      from_(library.tblTables.Get({{&TableRow::table_id, relation.table_id1}})),
      to_(library.tblTables.Get({{&TableRow::table_id, relation.table_id2}})) {
  keys = KeyFields(library, from_, Side::kSource, relation.field_order1);
  // An index is known by its tag, but a linked field is stored by number, so its alias has to be
  // looked up.
  if (!UsesIndex()) {
    target = Join(AliasesOf(KeyFields(library, to_, to_.side(), relation.field_order2)), ", ");
  }
}

// A look-up keeps its type. For the others, the kind of the second table and its dictionary
// extras, if there are any, must both agree; a table without extras is limited by its kind alone.
bool RelationDraft::Allows(RelationType wanted) const {
  if (type == kLookUp) return false;
  const auto options =
      to_.dict_table_id.empty()
          ? std::nullopt
          : library_.tblDictTableExtras.Find({{&DictExtrasRow::table_id, to_.dict_table_id}});
  const std::string& connect = to_.database_connect;
  if (wanted == kMerge) return db::KindOf(connect).can_merge && (!options || options->merges);
  if (wanted == kAppend) return db::KindOf(connect).can_append && (!options || options->appends);

  // Past this point the question is about overwriting, which is refused when the primary source
  // would be written onto itself.
  const std::optional<SetupRow> setup = library_.FindSetup(from_.setup_id);
  const bool onto_itself = setup && setup->source_table_id == from_.table_id &&
                           IsSameTable(from_.location(), to_.location());
  return !onto_itself && (!options || options->exports);
}

bool RelationDraft::UsesIndex() const { return db::KindOf(to_.database_connect).has_indexes; }

void RelationDraft::ReadIndexes() {
  // Cleared first, so that none of the early returns leaves the description from an earlier call
  // behind.
  related_.reset();
  if (!UsesIndex() || !db::KindOf(to_.database_connect).in_engine) return;
  if (!IsFile(to_.database_name) && !IsDirectory(to_.database_name)) return;
  TransferDatabases databases(library_.services());
  const std::shared_ptr<db::Database> database =
      databases.OpenDatabase(to_.database_name, to_.database_connect);
  const std::string name = TableDescription(to_).TableName;
  if (database && database->HasTable(name)) related_ = database->Describe(name);
}

// Does nothing without a description, since an index that could not be looked for is not known to
// be lost. A target such as "orders.idx" is tried as it stands and then as "orders", and takes the
// spelling of the index that is found.
void RelationDraft::DropLostIndex() {
  if (!related_ || target.empty()) return;
  // Older setups name an index by its file.
  for (const std::string& name : {target, StripExtension(target)}) {
    if (const db::IndexDef* index = related_->FindIndex(name)) {
      target = index->name;
      return;
    }
  }
  library_.services().user.ShowMessage(fmt::format(
      "Index no longer exists! (Error: {})", db::IndexNotFound(related_->name, target).what()));
  // This changes the library at once, without waiting for Save.
  ForgetRelationKeys(library_, StoredRow());
  target.clear();
  keys.clear();
}

std::vector<std::string> RelationDraft::Targets() const {
  if (!UsesIndex()) {
    std::vector<FieldRow> fields = library_.FieldsOf(to_);
    std::erase_if(fields, [](const FieldRow& field) { return !field.include; });
    return AliasesOf(fields);
  }
  std::vector<std::string> names;
  if (related_) {
    std::ranges::transform(related_->indexes, std::back_inserter(names), &db::IndexDef::name);
  }
  return names;
}

// The number of names is the number of keys that Check asks for: one for a linked field, two for
// an index over two fields. An index that is not in the description gives none, just like an empty
// target.
std::vector<std::string> RelationDraft::RelationIndexFields() const {
  if (target.empty()) return {};
  if (!UsesIndex()) return {target};
  std::vector<std::string> names;
  if (const db::IndexDef* index = related_ ? related_->FindIndex(target) : nullptr) {
    std::ranges::transform(index->fields, std::back_inserter(names), &db::IndexField::name);
  }
  return names;
}

// Several tables of a setup may have a field with this alias. The one in the relation's own first
// table is preferred; failing that, the first found is taken, so a key can come from another
// table.
std::optional<FieldRow> RelationDraft::FindKey(std::string_view alias) const {
  const std::vector<FieldRow> namesakes = library_.tblSourceDetail.Where(
      {{&FieldRow::setup_id, from_.setup_id}, {&FieldRow::field_alias, Trim(alias)}});
  if (namesakes.empty()) return std::nullopt;
  const auto own = std::ranges::find(namesakes, from_.table_id, &FieldRow::table_id);
  return own != namesakes.end() ? *own : namesakes.front();
}

std::vector<std::string> RelationDraft::KeyAliases() const { return AliasesOf(keys); }

std::string RelationDraft::RelationDescription() const {
  if (type == kOverwrite) {
    return fmt::format(R"(Export records in file "{}" to a new file called "{}")",
                       from_.table_alias, to_.table_alias);
  }
  if (type == kAppend) {
    return fmt::format(
        R"(Import records from file "{0}" into file "{1}".  WARNING: If you run the import more )"
        R"(than once, you may be appending a duplicate set of records to "{1}". Consider using )"
        "MERGE with a key index to avoid this problem.",
        from_.table_alias, to_.table_alias);
  }
  if (!NeedsKeys()) return "";
  return fmt::format(
      R"(For records in file "{}" use the value of field(s): "{}" to look up matching records in )"
      R"(file "{}" (via index "{}").{})",
      from_.table_alias, OrUndefined(Join(KeyAliases(), ", ")), to_.table_alias,
      OrUndefined(target),
      type == kMerge ? "If a match is found then update record otherwise append a new one." : "");
}

// The target is checked before the keys, because only the target tells how many keys are needed.
// An index over two fields with one key chosen is refused with a request for exactly 2.
std::optional<RelationDraft::Refusal> RelationDraft::Check() const {
  using enum Refusal::About;
  if (!NeedsKeys()) return std::nullopt;
  const size_t needed = RelationIndexFields().size();
  if (needed == 0 && !UsesIndex()) {
    return Refusal{kTarget, "You must select a field to link to in the destination table."};
  }
  if (needed == 0) {
    return Refusal{kTarget, fmt::format("You must select an index when using the {} relation type.",
                                        type == kMerge ? "Merge" : "Look Up")};
  }
  if (keys.size() == needed) return std::nullopt;
  if (needed == 1) return Refusal{kKeys, "You must select exactly one source field to link from."};
  return Refusal{
      kKeys,
      fmt::format("You must select exactly {} fields for each element in your compound index.",
                  needed)};
}

void RelationDraft::Save() {
  // Starting from the stored row keeps the columns that are not edited here.
  RelationRow relation = StoredRow();
  relation.condition_id = condition_id;
  if (type != kUnknown) relation.update_type = static_cast<char>(type);
  // Emptied whatever the type, so that a relation changed to one without keys keeps no old links.
  relation.field_order1 = relation.field_order2 = relation.index_tag = "";
  if (NeedsKeys()) WriteKeys(relation);
  const bool decides_transfer = type != kLookUp && type != kUnknown;
  SaveRelation(library_, relation, !decides_transfer ? "" : type == kOverwrite ? "E" : "I");
}

// With an index, the second list is bracketed and in index order, such as "[7],[8]"; a linked
// field is written as its bare number, "7".
void RelationDraft::WriteKeys(RelationRow& relation) {
  relation.field_order1 = KeyList(keys);
  if (UsesIndex()) {
    relation.index_tag = target;
    relation.field_order2 = KeyList(ProvideIndexFields());
    return;
  }
  const FieldRow field = library_.Detail(to_.side())
                             .Get({{&FieldRow::setup_id, to_.setup_id},
                                   {&FieldRow::table_id, to_.table_id},
                                   {&FieldRow::field_alias, target}});
  relation.index_name.clear();
  relation.field_order2 = std::to_string(field.field_order);
}

// Gives one row for each index field, in the order of the index. A field that has no row in the
// setup yet is added to the library, so saving a relation can create field rows. Names are
// compared in brackets, as "[OrderNo]". Without a description the list is empty.
std::vector<FieldRow> RelationDraft::ProvideIndexFields() {
  std::vector<FieldRow> rows;
  if (!related_) return rows;
  for (const std::string& name : RelationIndexFields()) {
    const db::FieldDef& field = related_->fields[related_->FieldPosition(name)];
    const std::optional<FieldRow> row =
        library_.Detail(to_.side())
            .Find({{&FieldRow::setup_id, to_.setup_id},
                   {&FieldRow::table_id, to_.table_id},
                   {&FieldRow::field_name, "[" + field.name + "]"}});
    rows.push_back(row ? *row : SetupFieldAdd(library_, to_, field));
  }
  return rows;
}

// Read anew at each call, so that Save builds on what the library holds then and not on the row
// given to the constructor.
RelationRow RelationDraft::StoredRow() const {
  return library_.tblRelationships.Get({{&RelationRow::setup_id, from_.setup_id},
                                        {&RelationRow::table_id1, from_.table_id},
                                        {&RelationRow::table_id2, to_.table_id}});
}

}  // namespace qv
