#include "main/library/field_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "main/common/tokens.h"
#include "main/library/aliases.h"
#include "main/library/library_writes.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// What becomes of field numbers. One that is not listed stays as it is.
using Moves = std::map<int, int>;
constexpr int kGone = 0;

int SetupRow::*CounterOf(Side side) {
  return side == Side::kSource ? &SetupRow::source_field_order : &SetupRow::destn_field_order;
}

// Cuts a text at each separator that does not stand within double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

// The number of an item such as "[3]" or "{3}"; none for a literal.
std::optional<int> NumberWithin(std::string_view item, char opening, char closing) {
  if (!item.starts_with(opening) || !item.ends_with(closing)) return std::nullopt;
  return ParseInteger(item.substr(1, item.size() - 2));
}

// Makes everything that names a field of one side by its number follow the moves.
class References {
 public:
  References(Library& library, std::string_view setup_id, Side side, Moves moves)
      : library_(library), setup_id_(setup_id), side_(side), moves_(std::move(moves)) {
    for (const TableRow& table : library.TablesOf(setup_id)) {
      if (table.destination_table) destinations_.insert(table.table_id);
    }
    for (const FieldRow& field : library.FieldsOf(Side::kDestination, setup_id)) {
      destinations_.insert(field.table_id);
    }
  }

  void Follow() {
    FollowConditions();
    Writable(library_).tblRelationships.Change(
        {{&RelationRow::setup_id, setup_id_}},
        [this](RelationRow& relation) { FollowRelation(relation); });
    FollowReplacements();
    Writable(library_).Detail(side_).Change(
        {{&FieldRow::setup_id, setup_id_}},
        [this](FieldRow& field) { FollowExpression(field.field_name); });
  }

 private:
  bool IsOnSide(const std::string& table_id) const {
    return destinations_.contains(table_id) == (side_ == Side::kDestination);
  }

  // False when the field is gone.
  bool Move(int& number) const {
    const auto move = moves_.find(number);
    if (move == moves_.end()) return true;
    number = move->second;
    return number != kGone;
  }

  bool MoveTerm(ConditionRow& term) const {
    if (IsOnSide(term.table_id) && !Move(term.field_order)) return false;
    int compared = IntVal(term.field_value);
    if (term.literal || !IsOnSide(term.table_id2) || !moves_.contains(compared)) return true;
    const bool exists = Move(compared);
    term.field_value = std::to_string(compared);
    return exists;
  }

  void FollowConditions() {
    for (ConditionRow& term :
         library_.tblConditions.Where({{&ConditionRow::setup_id, setup_id_}})) {
      MoveTerm(term) ? Writable(library_).tblConditions.Save(term)
                     : Writable(library_).tblConditions.Delete(term);
    }
  }

  void FollowReplacements() {
    LibraryTable<ReplacementRow>& rules = Writable(library_).tblReplacements;
    for (ReplacementRow& rule : rules.Where({{&ReplacementRow::setup_id, setup_id_}})) {
      if (IsOnSide(rule.table_id)) Move(rule.field_order) ? rules.Save(rule) : rules.Delete(rule);
    }
  }

  bool MoveKeys(std::string& list) const {
    std::vector<std::string> items = SplitOutsideQuotes(list, ',');
    for (std::string& item : items) {
      std::optional<int> number = NumberWithin(Trim(item), '[', ']');
      if (!number) continue;
      if (!Move(*number)) return false;
      item = fmt::format("[{}]", *number);
    }
    list = Join(items, ",");
    return true;
  }

  // A relation that loses a key keeps its kind, and so is refused by a run until its keys are
  // chosen again: as an overwrite, a merge would empty its related table at the next run.
  void FollowRelation(RelationRow& relation) const {
    const bool lost_driving = IsOnSide(relation.table_id1) && !MoveKeys(relation.field_order1);
    const bool lost_related = IsOnSide(relation.table_id2) && !MoveKeys(relation.field_order2);
    if (!lost_driving && !lost_related) return;
    relation.field_order1 = relation.field_order2 = relation.index_tag = relation.index_file = "";
  }

  // A field that is gone leaves an empty literal in its place.
  void FollowExpression(std::string& expression) const {
    std::vector<std::string> parts = SplitOutsideQuotes(expression, '+');
    for (std::string& part : parts) {
      const std::string reference(Unbracketed(Trim(part)));
      std::optional<int> number = NumberWithin(reference, '{', '}');
      if (!number) continue;
      part = Move(*number) ? ReplaceAll(part, reference, fmt::format("{{{}}}", *number)) : "\"\"";
    }
    expression = Join(parts, "+");
  }

  Library& library_;
  std::string setup_id_;
  Side side_;
  Moves moves_;
  std::set<std::string> destinations_;
};

// By the old alias in upper case. An empty new alias ends the links.
using Renames = std::map<std::string, std::string>;

std::string AliasKey(std::string_view alias) { return Upper(Trim(alias)); }

// In one pass, so that two fields can trade their names.
void FollowLinks(Library& library, const TableRow& destination, const Renames& renames) {
  Writable(library).tblSourceDetail.Change({{&FieldRow::setup_id, destination.setup_id},
                                            {&FieldRow::linked_table_id, destination.table_id}},
                                           [&](FieldRow& source) {
                                             const auto rename =
                                                 renames.find(AliasKey(source.linked_field_alias));
                                             if (rename == renames.end()) return;
                                             source.linked_field_alias = rename->second;
                                             if (rename->second.empty())
                                               source.linked_table_id.clear();
                                           });
}

void TakeStructure(FieldRow& stored, const FieldRow& field) {
  stored.physical_order = field.physical_order;
  stored.field_name = field.field_name;
  stored.field_alias = field.field_alias;
  stored.field_type = field.field_type;
  stored.field_size = field.field_size;
  stored.field_attributes = field.field_attributes;
  stored.field_start_pos = field.field_start_pos;
  stored.include = field.include;
  stored.decimal = field.decimal;
}

void ChangeStoredFields(Library& library, const TableRow& table,
                        const std::vector<FieldRow>& fields) {
  std::map<int, const FieldRow*> kept;
  for (const FieldRow& field : fields) kept[field.field_order] = &field;

  LibraryTable<FieldRow>& detail = Writable(library).Detail(table.side());
  Renames renames;
  Moves removals;
  std::vector<FieldRow> gone;
  detail.Change({{&FieldRow::setup_id, table.setup_id},
                 {&FieldRow::table_id, table.table_id},
                 {&FieldRow::calculated, false}},
                [&](FieldRow& stored) {
                  std::string& new_alias = renames[AliasKey(stored.field_alias)];
                  if (const auto field = kept.find(stored.field_order); field != kept.end()) {
                    TakeStructure(stored, *field->second);
                    if (stored.include) new_alias = stored.field_alias;
                    // A source field that is left out is read, and goes nowhere.
                    if (!stored.include && !table.destination_table) {
                      stored.linked_table_id = stored.linked_field_alias = "";
                    }
                  } else {
                    removals[stored.field_order] = kGone;
                    gone.push_back(stored);
                  }
                });
  if (table.destination_table) FollowLinks(library, table, renames);
  if (!gone.empty()) References(library, table.setup_id, table.side(), removals).Follow();
  for (const FieldRow& field : gone) detail.Delete(field);
}

// Beyond every number that is in use or was issued, so that no stale reference meets a new field.
void AddNewFields(Library& library, const TableRow& table, std::vector<FieldRow> fields) {
  std::erase_if(fields, [](const FieldRow& field) { return field.field_order != 0; });
  const std::vector<FieldRow> stored = library.FieldsOf(table.side(), table.setup_id);
  int number = std::max(IssueFieldOrder(library, table.setup_id, table.side()),
                        stored.empty() ? 1 : stored.back().field_order + 1);
  for (FieldRow& field : fields) {
    field.setup_id = table.setup_id;
    field.table_id = table.table_id;
    field.field_order = number++;
  }
  Writable(library).Detail(table.side()).AddAll(fields);
}

}  // namespace

int IssueFieldOrder(Library& library, std::string_view setup_id, Side side) {
  SetupRow setup = library.tblSetupHeader.Get({{&SetupRow::setup_id, setup_id}});
  int number = std::max(setup.*CounterOf(side), 1);
  while (library.FindField(side, setup_id, number)) ++number;
  setup.*CounterOf(side) = number + 1;
  Writable(library).tblSetupHeader.Save(setup);
  return number;
}

bool FitsFieldRow(std::string_view name) { return Length(Trim(name)) <= kLongestFieldName; }

FieldRow SetupFieldAdd(Library& library, const TableRow& table, const db::FieldDef& field) {
  if (!FitsFieldRow(field.name)) {
    throw Error(db::kFieldTooSmall, fmt::format("Field name {} is longer than {} characters.",
                                                Upper(field.name), kLongestFieldName));
  }
  db::Transaction transaction(library.services().engine);
  const int number = IssueFieldOrder(library, table.setup_id, table.side());
  const bool is_counter = (field.attributes & db::kAutoIncrement) != 0;
  FieldRow row{.setup_id = table.setup_id,
               .table_id = table.table_id,
               .field_order = number,
               .physical_order = number,
               .field_name = fmt::format("[{}]", field.name),
               .field_alias = std::string(Trim(field.name)),
               .field_type = is_counter ? db::FieldType::kCounter : field.type,
               .field_size = field.size,
               .field_attributes = field.attributes,
               .include = true};
  row.field_alias = UniqueFieldAlias(library, table.side(), row);
  row = Writable(library).Detail(table.side()).Add(std::move(row));
  transaction.Commit();
  return row;
}

void SetupFieldRemove(Library& library, Side side, const FieldRow& field) {
  db::Transaction transaction(library.services().engine);
  References(library, field.setup_id, side, {{field.field_order, kGone}}).Follow();
  if (side == Side::kDestination) {
    Writable(library).tblSourceDetail.Change(
        {{&FieldRow::setup_id, field.setup_id},
         {&FieldRow::linked_table_id, field.table_id},
         {&FieldRow::linked_field_alias, field.field_alias}},
        [](FieldRow& source) { source.linked_table_id = source.linked_field_alias = ""; });
  }
  Writable(library).Detail(side).DeleteWhere(
      {{&FieldRow::setup_id, field.setup_id}, {&FieldRow::field_order, field.field_order}});
  transaction.Commit();
}

void SetupFieldOrderFix(Library& library, std::string_view setup_id, Side side) {
  db::Transaction transaction(library.services().engine);
  Moves moves;
  int count = 0;
  Writable(library).Detail(side).Change({{&FieldRow::setup_id, setup_id}}, [&](FieldRow& field) {
    if (field.field_order <= ++count) return;
    // Unless the field that had this number has moved on, whatever still names it is dangling.
    moves.try_emplace(count, kGone);
    moves[field.field_order] = count;
    field.field_order = count;
  });
  if (!moves.empty()) References(library, setup_id, side, moves).Follow();
  Writable(library).tblSetupHeader.Change({{&SetupRow::setup_id, setup_id}}, [&](SetupRow& setup) {
    setup.*CounterOf(side) = count + 1;
  });
  transaction.Commit();
}

void ReplacePhysicalFields(Library& library, const TableRow& table,
                           const std::vector<FieldRow>& fields) {
  db::Transaction transaction(library.services().engine);
  ChangeStoredFields(library, table, fields);
  AddNewFields(library, table, fields);
  SetupFieldOrderFix(library, table.setup_id, table.side());
  transaction.Commit();
}

FieldRow AddSourceField(Library& library, FieldRow row) {
  db::Transaction transaction(library.services().engine);
  // Another program may have taken the number meanwhile.
  for (;;) {
    row.field_order = IssueFieldOrder(library, row.setup_id, Side::kSource);
    try {
      row = Writable(library).tblSourceDetail.Add(row);
      break;
    } catch (const Error& failure) {
      if (failure.number() != db::kDuplicateKey) throw;
    }
  }
  transaction.Commit();
  return row;
}

FieldRow SaveSourceField(Library& library, const FieldRow& row) {
  Writable(library).tblSourceDetail.Save(row);
  return row;
}

void CorrectFields(Library& library, std::string_view setup_id,
                   const std::vector<SideField>& corrected, const std::vector<SideField>& removed) {
  db::Transaction transaction(library.services().engine);
  for (const auto& [side, row] : corrected) Writable(library).Detail(side).Save(row);
  std::set<Side> renumbered;
  for (const auto& [side, row] : removed) {
    SetupFieldRemove(library, side, row);
    renumbered.insert(side);
  }
  for (const Side side : renumbered) SetupFieldOrderFix(library, setup_id, side);
  transaction.Commit();
}

void DeleteFieldsOfLostTable(Library& library, std::string_view table_id) {
  db::Transaction transaction(library.services().engine);
  Writable(library).tblSourceDetail.DeleteWhere({{&FieldRow::table_id, table_id}});
  Writable(library).tblDestnDetail.DeleteWhere({{&FieldRow::table_id, table_id}});
  transaction.Commit();
}

}  // namespace qv
