#include "main/library/field_expression.h"

#include "main/common/tokens.h"
#include "platform/system/encoding.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Kind = ExpressionPart::Kind;

ExpressionPart ParsePart(std::string_view item) {
  if (item.starts_with("[{")) {
    return {.kind = Kind::kReference, .field_order = IntVal(item.substr(2))};
  }
  if (StartsWithNoCase(item, "CHR(")) {
    const auto code = static_cast<char>(IntVal(item.substr(4)));
    return {Kind::kLiteral, CodePage::Windows1252().Decode({&code, 1})};
  }
  if (!item.starts_with('[') && Contains(item, "\"")) return {Kind::kLiteral, LiteralText(item)};
  return {Kind::kField, std::string(Unbracketed(item))};
}

}  // namespace

std::vector<std::string_view> SplitExpression(std::string_view expression) {
  std::vector<std::string_view> items;
  if (expression.empty()) return items;
  size_t start = 0;
  char closer = 0;
  for (size_t at = 0; at < expression.size(); ++at) {
    const char c = expression[at];
    if (closer != 0) {
      if (c == closer) closer = 0;
    } else if (c == '"' || c == '[') {
      closer = c == '[' ? ']' : c;
    } else if (c == '+') {
      items.push_back(Trim(expression.substr(start, at - start)));
      start = at + 1;
    }
  }
  items.push_back(Trim(expression.substr(start)));
  return items;
}

std::vector<ExpressionPart> ParseExpression(std::string_view expression) {
  std::vector<ExpressionPart> parts;
  if (expression.starts_with('{')) return parts;
  for (const std::string_view item : SplitExpression(expression)) {
    if (!item.empty()) parts.push_back(ParsePart(item));
  }
  return parts;
}

}  // namespace qv
