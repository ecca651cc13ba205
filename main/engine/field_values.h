// The values of a setup's fields for the record in hand.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/engine/condition.h"
#include "main/engine/field_options.h"
#include "main/engine/replacements.h"
#include "main/engine/run_context.h"
#include "main/engine/value_type.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/value.h"

namespace qv {

// One field of an open table.
struct Column {
  const Value& Read() const { return table->dvFv(position); }

  TransferTable* table = nullptr;
  int position = 0;
};

// A field is prepared before its first record: its names are looked up, and its expression, options
// and replacements parsed. Its value is then worked out once for each record, however many fields,
// keys and conditions refer to it. Fields are known by their positions in the field map.
class FieldValues {
 public:
  explicit FieldValues(RunContext& run);

  // Preparing. A fault of the setup is reported and cancels the run.
  void Prepare(size_t field);
  // Finds the destination field that the source field is linked to now.
  Column BindLink(size_t field);
  // `field` is the one whose destination "{IFBLANK}" asks about.
  Condition CompileCondition(std::string_view condition_id, std::optional<size_t> field = {});
  const ValueType& TypeOf(size_t field) const { return fields_[field].type; }
  void ContinueCounterAfter(size_t field, std::string highest);

  // The values worked out so far are dropped: all, or those that come from one look-up table. One
  // that is not `positioned` reads as empty.
  void NextRecord() { ++record_; }
  void LookUpMoved(const TransferTable& table, bool positioned);

  // With options and replacements applied.
  const Value& SourceFieldFormat(size_t field) {
    Field& plan = fields_[field];
    return plan.is_plain ? Stored(plan.parts.front()) : Formatted(plan);
  }
  // A physical field as its table has it.
  const Value& Stored(size_t field) const { return Stored(fields_[field].parts.front()); }
  // The column that a prepared field gives as it is, with nothing done to it; none for the others.
  std::optional<Column> PlainColumn(size_t field) const {
    const Field& plan = fields_[field];
    if (!plan.is_plain || plan.parts.size() != 1 || plan.parts.front().column.table == nullptr) {
      return std::nullopt;
    }
    return plan.parts.front().column;
  }

 private:
  // A column, another field, or else a literal.
  struct Part {
    Column column;
    bool hidden = false;
    std::optional<size_t> reference;
    Value literal;
  };

  struct Field {
    enum class State { kUnprepared, kResolving, kPrepared };

    FieldMapEntry* entry = nullptr;
    State state = State::kUnprepared;
    bool is_plain = false;  // one column, and nothing is done to it
    bool awaits_given_value = false;
    std::vector<Part> parts;
    std::vector<size_t> inputs;  // the fields that it is made from, at any depth, and itself
    ValueType type;
    std::optional<FieldOptions> options;
    Replacements replacements;
    Column destination;
    int64_t computed_for = 0;  // the record that CachedValue belongs to
    bool is_computing = false;
    Value CachedValue;
  };

  void Resolve(size_t field);
  void ResolveParts(size_t field);
  void AddReplacements(size_t field);
  Column FindColumn(std::string_view table_id, std::string_view name, std::string_view routine);
  Operand FindOperand(const FieldReference& reference);

  const Value& Stored(const Part& part) const {
    return part.hidden ? no_value_ : part.column.Read();
  }
  const Value& Read(const Part& part);
  const Value& Formatted(Field& field);
  void Join(Field& field);
  void Replace(Field& field);
  const Value& InDestination(const Column& column) const;

  RunContext& run_;
  std::vector<ReplacementRow> replacement_rows_;
  std::vector<Field> fields_;
  std::vector<size_t> awaiting_replacements_;
  int64_t record_ = 1;
  const Value no_value_;
};

}  // namespace qv
