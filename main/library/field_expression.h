// The expression of a calculated field: fields and literals joined by "+".

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The items, trimmed. A "+" within double quotes or square brackets does not split.
std::vector<std::string_view> SplitExpression(std::string_view expression);

struct ExpressionPart {
  enum class Kind {
    kLiteral,    // "text" or CHR(9)
    kField,      // [NAME], of the field's own table
    kReference,  // [{3}], another field of the setup
  };

  Kind kind = Kind::kLiteral;
  std::string text;  // of the literal, or the field's name
  int field_order = 0;

  friend bool operator==(const ExpressionPart&, const ExpressionPart&) = default;
};

// A marker such as {DATE()} or {INCREMENTNEXT()} has no parts: the field's options give the value.
std::vector<ExpressionPart> ParseExpression(std::string_view expression);

}  // namespace qv
