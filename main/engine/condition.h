// Selection rules, made ready to be tested against one record after another.

#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "main/engine/evaluator.h"
#include "main/engine/value_type.h"
#include "main/library/library.h"
#include "platform/system/value.h"

namespace qv {

// The rows of one rule, in their order.
std::vector<ConditionRow> FillConditionsArray(const Library& library, std::string_view setup_id,
                                              std::string_view condition_id);

// A field as a rule names it.
struct FieldReference {
  Side side = Side::kSource;
  int field_order = 0;
  std::string_view temp_field_name;  // of a field that has no number yet
  bool is_compared_to = false;       // it stands on the right
};

struct Operand {
  std::function<const Value&()> read;  // for the current record
  ValueType type;
};

// Each term compares by the type of its left field. A missing value comes before all others.
class Condition {
 public:
  using OperandFinder = std::function<Operand(const FieldReference&)>;

  // One without rows always holds.
  Condition() = default;
  // Throws kEvaluatorError when the rule is not well formed, and what `find` throws.
  Condition(std::span<const ConditionRow> rows, const OperandFinder& find);

  bool Holds() { return !logic_ || Evaluate(*logic_); }

 private:
  using Test = bool (*)(std::partial_ordering);

  struct ConditionEntry {
    Operand left;
    Operand right;  // reads nothing for a literal, which stays in RightValue
    Test Operator;
    Case CaseSensitive;
    Value LeftValue;
    Value RightValue;
  };

  static ConditionEntry Compile(const ConditionRow& row, const OperandFinder& find);
  bool Evaluate(Evaluator& logic);

  std::vector<ConditionEntry> gRunConditions;
  std::vector<bool> truths_;
  std::optional<Evaluator> logic_;
};

}  // namespace qv
