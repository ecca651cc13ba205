#include "main/engine/relations.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "main/common/file_names.h"
#include "main/common/tokens.h"
#include "main/engine/value_type.h"
#include "platform/database/table.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kNoRelation = 40507;
constexpr int kSeekStage = 2;

// A key that begins with a blank is taken to be right-justified.
void FitTextKey(std::string& text, int size) {
  std::string_view key = TrimLeft(text);
  if (size > 0) key = text.starts_with(' ') ? Right(text, size) : Left(text, size);
  text.resize(key.data() + key.size() - text.data());
  text.erase(0, text.size() - key.size());
}

}  // namespace

Relations::Relations(RunContext& run, FieldValues& values) : run_(run), values_(values) {
  for (const RelationRow& row : run.relations) gRelations.push_back(Compile(row));

  // Look-ups come first, as the key or the condition of a destination may need what they find.
  std::ranges::stable_partition(
      gRelations, [](const RelationEntry& entry) { return entry.type == UpdateType::kLookUp; });
}

Relations::RelationEntry Relations::Compile(const RelationRow& row) {
  const std::string letter = Upper(row.update_type);
  RelationEntry relation = {.row = &row,
                            .type = letter == "A" || letter == "O" ? UpdateType::kAdd
                                    : letter == "U"                ? UpdateType::kMerge
                                    : letter == "L"                ? UpdateType::kLookUp
                                                                   : UpdateType::kUnspecified,
                            .related = &run_.Table(row.table_id2),
                            .condition = values_.CompileCondition(row.condition_id),
                            .condition_reads_related = ConditionReadsRelated(row)};

  // To go on would be to report as transferred what was never written.
  if (relation.type == UpdateType::kUnspecified) {
    RefuseRun(run_.services.user, "Error: update type not specified");
  }
  if (relation.type != UpdateType::kAdd) {
    ResolveKeys(relation);
    ChooseIndex(relation);
  }
  return relation;
}

bool Relations::ConditionReadsRelated(const RelationRow& row) const {
  const auto is_related = [&](bool is_destination, int field_order) {
    const std::optional<FieldRow> field = run_.library.FindField(
        is_destination ? Side::kDestination : Side::kSource, row.setup_id, field_order);
    return field && field->table_id == row.table_id2;
  };
  return std::ranges::any_of(
      FillConditionsArray(run_.library, row.setup_id, row.condition_id),
      [&](const ConditionRow& term) {
        return is_related(term.destn_field1, term.field_order) ||
               (!term.literal && is_related(term.destn_field2, IntVal(term.field_value)));
      });
}

void Relations::ResolveKeys(RelationEntry& relation) {
  Services& services = run_.services;
  const FieldMap& fields = run_.fields;
  const std::vector<std::string> given = Split(relation.row->field_order1, ",");
  const std::vector<std::string> sought = Split(relation.row->field_order2, ",");
  if (given.empty() || given.size() != sought.size() || IsBlank(given[0]) || IsBlank(sought[0])) {
    RefuseRun(services.user,
              "Linking field/index for look up relation not found.  Please correct and try again.");
  }
  if (given.size() > db::kMaxSeekKeys) {
    RefuseRun(
        services.user,
        "Limit exceeded: A relation has been specified with more than 8 compound key values.");
  }

  const auto position = [&](std::string_view item, const auto& list) {
    return FieldPosition(services, IntVal(Unbracketed(Trim(item))), list.size());
  };
  const auto key_of = [&](std::string_view item, const auto& list) {
    const auto& field = list[position(item, list)];
    return Key{.type = field.FieldType, .size = field.FieldSize};
  };
  for (size_t i = 0; i < given.size(); ++i) {
    Key key = relation.type == UpdateType::kLookUp ? key_of(sought[i], fields.gFieldMap)
                                                   : key_of(sought[i], fields.gDestnFields);
    if (TrimLeft(given[i]).starts_with('[')) {
      key.field = position(given[i], fields.gFieldMap);
      values_.Prepare(*key.field);
    }
    relation.keys.push_back(key);
    relation.key_values.emplace_back(i == 0 ? given[i] : ReplaceAll(TrimLeft(given[i]), "\"", ""));
  }
}

void Relations::ChooseIndex(const RelationEntry& relation) {
  TransferTable& table = *relation.related;
  if (table.IsRecordset() || !table.kind().can_seek) {
    RefuseRun(run_.services.user,
              "Update relation specified is not valid for destination file type.  Please change "
              "relation type to Append or Overwrite.");
  }
  const std::string index = StripExtension(relation.row->index_tag);
  try {
    table.SetIndex(index);
  } catch (const Error& error) {
    FailRun(run_.services, "qvRelationPtrs",
            Error(error.number(),
                  fmt::format("Unable to open index {} for table {}. (Error: {})", Upper(index),
                              Upper(table.description().RealName), error.what())));
  }
}

// A field of a look-up table needs no relation of its own: it goes with the destination's.
size_t Relations::RelationIndex(const FieldMapEntry& field) const {
  const auto leads_there = [&](const RelationEntry& relation) {
    return relation.row->table_id2 == field.LinkedTableId;
  };
  auto found = std::ranges::find_if(gRelations, [&](const RelationEntry& relation) {
    return relation.row->table_id1 == field.TableId && leads_there(relation);
  });
  if (found == gRelations.end()) found = std::ranges::find_if(gRelations, leads_there);
  if (found == gRelations.end()) {
    FailRun(run_.services, "RelationPtrs",
            Error(kNoRelation, fmt::format("No table relationships found for this {}.",
                                           run_.services.settings.gSetupAlias)));
  }
  return found - gRelations.begin();
}

void Relations::RelationPtrs() {
  for (const RelationEntry& relation : gRelations) {
    if (relation.type == UpdateType::kLookUp) values_.LookUpMoved(*relation.related, false);
  }
  for (RelationEntry& relation : gRelations) {
    if (!run_.Step(
            "RelationPtrs", [&] { Apply(relation); }, kSeekStage))
      relation.Active = false;
  }
}

// A condition on the related table's own fields is about the record that is found there.
void Relations::Apply(RelationEntry& relation) {
  if (!relation.condition_reads_related) {
    relation.Active = relation.condition.Holds();
    if (relation.Active) Position(relation);
    return;
  }
  const bool was_begun = relation.related->record_state() != RecordState::kNothing;
  Position(relation);
  relation.Active = relation.condition.Holds();
  if (relation.Active) return;
  if (relation.type == UpdateType::kLookUp) values_.LookUpMoved(*relation.related, false);
  if (!was_begun) relation.related->DiscardRecord();
}

// Several relations may lead into one destination, which still gets one record.
void Relations::Position(RelationEntry& relation) {
  TransferTable& table = *relation.related;
  if (relation.type == UpdateType::kLookUp) {
    const bool found = Seek(relation);
    values_.LookUpMoved(table, found);
    if (found) run_.log.LogUnreadValues(table);
  } else if (relation.type == UpdateType::kMerge) {
    Seek(relation) ? table.BeginEdit() : table.BeginAdd();
  } else if (table.record_state() == RecordState::kNothing) {
    table.BeginAdd();
  }
}

bool Relations::Seek(RelationEntry& relation) {
  for (size_t i = 0; i < relation.keys.size(); ++i) {
    if (relation.keys[i].field) ReadKey(relation.keys[i], relation.key_values[i]);
  }
  try {
    return relation.related->Seek(relation.key_values);
  } catch (const Error& error) {
    if (error.number() != kTypeMismatch) throw;
    constexpr char kMismatch[] =
        "Type mismatch error in setting relation.  Make sure you're not trying to relate "
        "character data to a numeric only field.";
    run_.services.user.ShowMessage(kMismatch, Icon::kExclamation);
    throw RunCancelled{run_.Label("RelationPtrs") + " " + kMismatch};
  }
}

// The key is sought as it would be stored, or a merge would add what is there already.
void Relations::ReadKey(const Key& key, Value& value) {
  value = values_.SourceFieldFormat(*key.field);
  if (value.IsMissing()) return;
  if (key.type == db::FieldType::kText) return FitTextKey(value.EditText(), key.size);
  if (ConvertForField(value, values_.TypeOf(*key.field), key.type)) return;
  HoldsNumbers(key.type) ? value.SetInteger(0) : value.SetNull();
}

}  // namespace qv
