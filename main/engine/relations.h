// Bringing the related tables to the record in hand: look-ups are positioned, and in each
// destination a record is begun or, for a merge, found.

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/engine/condition.h"
#include "main/engine/field_values.h"
#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/value.h"

namespace qv {

class Relations {
 public:
  // Resolves the keys and chooses the indexes. A relation that cannot work is reported and cancels
  // the run.
  Relations(RunContext& run, FieldValues& values);

  void RelationPtrs();

  // The relation through which a linked field reaches its destination.
  size_t RelationIndex(const FieldMapEntry& field) const;
  // Whether its condition holds for the record in hand.
  bool IsActive(size_t relation) const { return gRelations[relation].Active; }

 private:
  enum class UpdateType { kAdd, kMerge, kLookUp, kUnspecified };

  struct Key {
    std::optional<size_t> field;  // the source field that gives its value; none for a literal
    db::FieldType type;           // of the field that is sought
    int size;
  };

  struct RelationEntry {
    const RelationRow* row;
    UpdateType type;
    TransferTable* related;
    Condition condition;
    bool condition_reads_related = false;
    std::vector<Key> keys;
    std::vector<Value> key_values;
    bool Active = true;
  };

  RelationEntry Compile(const RelationRow& row);
  bool ConditionReadsRelated(const RelationRow& row) const;
  void ResolveKeys(RelationEntry& relation);
  void ChooseIndex(const RelationEntry& relation);

  void Apply(RelationEntry& relation);
  void Position(RelationEntry& relation);
  bool Seek(RelationEntry& relation);
  // `field` is the key's source field.
  void ReadKey(size_t field, const Key& key, Value& value);

  RunContext& run_;
  FieldValues& values_;
  std::vector<RelationEntry> gRelations;
};

}  // namespace qv
