// One rule of a condition set, as the user reads and writes it.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/user.h"
#include "main/tables/rules/combo_fields.h"

namespace qv {

struct ConditionListRow {
  bool Literal() const { return !compared; }
  // What the field is compared to: the other field's reference, or the literal.
  std::string ComparedTo() const { return compared ? compared->Reference() : CompareValue; }
  // "or (Orders->Total is less than 100"
  std::string Line() const;

  std::string Conjunction;
  std::string LeftParen;
  ComboField field;
  std::string Operator = "equal to";
  std::optional<ComboField> compared;
  std::string CompareValue;  // a literal as it was typed: a text has its quotes
  std::string RightParen;
  bool CaseSensitive = false;
};

// How a value for the field is to be written.
enum class LiteralKind { kText, kDate, kYesNo, kNumber };
LiteralKind GetFieldType(const ComboField& field);
std::string LiteralHint(LiteralKind kind);

// Makes what was typed the rule's literal, or the one of `fields` that it names. False, after a
// message, when it does not suit the rule's field.
bool SetComparedTo(User& user, ConditionListRow& rule, std::string_view typed,
                   const ComboFields& fields);

}  // namespace qv
