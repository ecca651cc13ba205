/*
 * Parses a rule's logic by recursive descent into postfix instructions, and evaluates these with a
 * stack of truths. ParseOr calls ParseAnd, which calls ParseOperand, and this nesting is what
 * makes "&" bind more tightly. Parsing happens only in the constructor, and Evaluate then walks
 * postfix_ for each set of truths.
 */
#include "main/engine/evaluator.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kDeepestNesting = 200;

bool Take(std::string_view& rest, char symbol) {
  rest = TrimLeft(rest);
  if (!rest.starts_with(symbol)) return false;
  rest.remove_prefix(1);
  return true;
}

}  // namespace

void FailEvaluator(EvaluatorFlaw flaw) {
  throw Error(kEvaluatorError, fmt::format("Parser/Evaluator error #{}", static_cast<int>(flaw)));
}

Evaluator::Evaluator(std::string_view expression) {
  ParseOr(expression, 0);
  // ParseOr stops at the first symbol it has no use for, so "0 1" and "0)" are caught here.
  if (!IsBlank(expression)) FailEvaluator(EvaluatorFlaw::kTextLeftOver);
}

void Evaluator::ParseOr(std::string_view& rest, int depth) {
  ParseAnd(rest, depth);
  while (Take(rest, '|')) {
    ParseAnd(rest, depth);
    // The operation follows both operands: "0&(1|2)" is stored as 0 1 2 | &.
    postfix_.push_back({Operation::kOr});
  }
}

void Evaluator::ParseAnd(std::string_view& rest, int depth) {
  ParseOperand(rest, depth);
  while (Take(rest, '&')) {
    ParseOperand(rest, depth);
    postfix_.push_back({Operation::kAnd});
  }
}

void Evaluator::ParseOperand(std::string_view& rest, int depth) {
  if (Take(rest, '(')) {
    // Each parenthesis costs a round of recursion. 200 may be open at once, and the next one is
    // refused before it can use more of the call stack.
    if (depth == kDeepestNesting) FailEvaluator(EvaluatorFlaw::kTooDeep);
    ParseOr(rest, depth + 1);
    if (!Take(rest, ')')) FailEvaluator(EvaluatorFlaw::kUnclosedParenthesis);
    return;
  }
  size_t term = 0;
  // from_chars does not skip blanks, but the failed Take above has already removed them. A number
  // too large for size_t is refused like a missing one.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), term);
  if (error != std::errc()) FailEvaluator(EvaluatorFlaw::kTermExpected);
  rest.remove_prefix(end - rest.data());
  postfix_.push_back({Operation::kTerm, term});
}

bool Evaluator::Evaluate(const std::vector<bool>& terms) {
  stack_.clear();
  for (const auto& [operation, term] : postfix_) {
    if (operation == Operation::kTerm) {
      stack_.push_back(terms.at(term));
      continue;
    }
    // The right operand was pushed last. The parser has made sure that both are there, and that
    // one truth is left at the end.
    const bool right = stack_.back();
    stack_.pop_back();
    const bool left = stack_.back();
    stack_.back() = operation == Operation::kAnd ? left && right : left || right;
  }
  return stack_.back();
}

}  // namespace qv
