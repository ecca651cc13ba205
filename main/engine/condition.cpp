/*
 * Makes the rows of a selection rule ready once, then tests them against one record after another.
 * The constructor joins the row numbers, conjunctions and parentheses into an expression for an
 * Evaluator, and compiles each row into a term with its operands and its test. For each record,
 * Evaluate reads and compares the operands of the terms and hands their truths to the evaluator.
 * The numbers in the expression are positions in gRunConditions, so both must follow the order of
 * the rows.
 */
#include "main/engine/condition.h"

#include <fmt/format.h>

#include <compare>
#include <string>
#include <utility>

#include "main/common/tokens.h"
#include "main/engine/value_formats.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Order = std::partial_ordering;

constexpr std::pair<std::string_view, bool (*)(Order)> kOperators[] = {
    {"=", [](Order order) { return std::is_eq(order); }},
    {"<>", [](Order order) { return std::is_neq(order); }},
    {"<", [](Order order) { return std::is_lt(order); }},
    {">", [](Order order) { return std::is_gt(order); }},
    {"<=", [](Order order) { return std::is_lteq(order); }},
    {">=", [](Order order) { return std::is_gteq(order); }},
};

auto FindOperator(std::string_view symbol) {
  for (const auto& [known, test] : kOperators) {
    if (known == Trim(symbol)) return test;
  }
  FailEvaluator(EvaluatorFlaw::kUnknownOperator);
}

// The first term has no conjunction, and a later one that lacks it has "and".
std::string LogicOf(std::span<const ConditionRow> rows) {
  // A row's conjunction joins it to the row before. Three rows, the second with "and" and an
  // opening parenthesis, the third with "or" and a closing one, give "0&(1|2)". Whatever is
  // neither blank nor "and" counts as "or".
  std::string logic;
  for (size_t term = 0; term < rows.size(); ++term) {
    const ConditionRow& row = rows[term];
    const std::string_view conjunction = Trim(row.conjunction);
    if (term > 0) logic += conjunction.empty() || EqualsNoCase(conjunction, "and") ? '&' : '|';
    logic += fmt::format("{}{}{}", row.left_paren, term, row.right_paren);
  }
  return logic;
}

// A literal is written the same whatever format the field's file has.
Value LiteralFor(const ValueType& field, std::string_view literal) {
  Value value = LiteralText(Trim(literal));
  // Noted before the conversion, which can leave Null for a text that it cannot read. Afterwards a
  // blank literal and a wrong one would look alike.
  const bool blank = IsBlankValue(value);
  ValueType(field.type()).MakeComparable(value);
  if (value.IsNull() && field.IsNumber()) return 0;
  if (value.IsNull() && !blank) {
    throw Error(kTypeMismatch, fmt::format("Type mismatch: {} is not a date.", literal));
  }
  return value;
}

Side SideOf(bool is_destination) { return is_destination ? Side::kDestination : Side::kSource; }

}  // namespace

std::vector<ConditionRow> FillConditionsArray(const Library& library, std::string_view setup_id,
                                              std::string_view condition_id) {
  if (IsBlank(condition_id)) return {};
  return library.tblConditions.Where(
      {{&ConditionRow::setup_id, setup_id}, {&ConditionRow::condition_id, condition_id}},
      {&ConditionRow::condition_order});
}

Condition::Condition(std::span<const ConditionRow> rows, const OperandFinder& find) {
  // logic_ stays unset, so Holds is true. An empty expression would be refused by the parser.
  if (rows.empty()) return;
  logic_.emplace(LogicOf(rows));
  for (const ConditionRow& row : rows) gRunConditions.push_back(Compile(row, find));
}

Condition::ConditionEntry Condition::Compile(const ConditionRow& row, const OperandFinder& find) {
  ConditionEntry term{
      .left = find(
          {.side = SideOf(row.destn_field1),
           .field_order = row.field_order,
           .temp_field_name = row.temp_field_name.empty() ? row.temp_field : row.temp_field_name}),
      .Operator = FindOperator(row.comparison),
      .CaseSensitive = row.case_sensitive ? Case::kMatch : Case::kIgnore};
  if (row.literal) {
    // The literal is converted once, here. The right operand keeps an empty `read`, by which
    // Evaluate knows to leave RightValue alone.
    term.RightValue = LiteralFor(term.left.type, row.field_value);
    return term;
  }
  // The same text may be a number or a name: "12" asks for field 12, while "Total" gives the
  // number 0 and is found by its name.
  term.right = find({.side = SideOf(row.destn_field2),
                     .field_order = ParseInteger(row.field_value) ? IntVal(row.field_value) : 0,
                     .temp_field_name = row.field_value,
                     .is_compared_to = true});
  if (term.right.type.type() != term.left.type.type()) {
    term.right.type = ValueType(term.left.type.type());
  }
  return term;
}

bool Condition::Evaluate(Evaluator& logic) {
  const auto read = [](const Operand& operand, Value& value) {
    value = operand.read();
    operand.type.MakeComparable(value);
  };
  // The terms are all compared, even where the first would settle the rule, because the evaluator
  // looks truths up by position.
  truths_.clear();
  for (ConditionEntry& term : gRunConditions) {
    read(term.left, term.LeftValue);
    if (term.right.read) read(term.right, term.RightValue);
    const int order = Compare(term.LeftValue, term.RightValue, term.CaseSensitive);
    // The sign of the comparison becomes an ordering: -1 turns into "less", which passes "<", "<="
    // and "<>".
    truths_.push_back(term.Operator(order <=> 0));
  }
  return logic.Evaluate(truths_);
}

}  // namespace qv
