// The logic of a selection rule: its terms joined by "&" (and), "|" (or) and parentheses.

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kEvaluatorError = 40503;

// The user is shown the number.
enum class EvaluatorFlaw {
  kTermExpected = 1,
  kUnclosedParenthesis,
  kTextLeftOver,
  kTooDeep,
  kUnknownOperator,
};

[[noreturn]] void FailEvaluator(EvaluatorFlaw flaw);

// An expression such as "0 & (1 | 2)", in which each number stands for the truth of that term. It
// is parsed once and evaluated for each record. "&" binds more tightly than "|".
class Evaluator {
 public:
  // Throws kEvaluatorError for an expression that is not well formed.
  explicit Evaluator(std::string_view expression);

  bool Evaluate(const std::vector<bool>& terms);

 private:
  enum class Operation { kTerm, kAnd, kOr };
  struct Instruction {
    Operation operation;
    size_t term = 0;
  };

  void ParseOr(std::string_view& rest, int depth);
  void ParseAnd(std::string_view& rest, int depth);
  void ParseOperand(std::string_view& rest, int depth);

  std::vector<Instruction> postfix_;
  std::vector<bool> stack_;
};

}  // namespace qv
