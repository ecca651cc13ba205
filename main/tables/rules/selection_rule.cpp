/*
 * Turns what the user typed as the right-hand side of a condition into either a field to compare
 * with or a checked literal, and renders a rule as a line of text. SetComparedTo is the way in:
 * text that looks like a field reference is matched against the comparable fields, and other text
 * is checked by the kind of the rule's own field. A rule holds one of the two at a time, and a
 * refused entry leaves it as it was.
 */
#include "main/tables/rules/selection_rule.h"

#include <fmt/format.h>

#include "main/tables/rules/column_limit.h"
#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string Today() { return DateText(DateTime::Now().DatePart()); }

bool NamesField(std::string_view text) {
  // A leading quote makes the text a literal even with an arrow inside, so "a->b" in quotes is not
  // looked up as a field. The length check keeps a bare arrow from counting as a reference.
  return text.size() > 2 && !text.starts_with('"') && Contains(text, "->");
}

bool SetComparedField(User& user, ConditionListRow& rule, std::string_view reference,
                      const ComboFields& fields) {
  for (const ComboField& other : ComparableFields(fields, rule.field.row.field_type)) {
    if (other.is_heading || !EqualsNoCase(other.Reference(), reference)) continue;
    // Until it has a number the field is stored by its alias, which must not read as one.
    if (other.row.field_order == 0 && ParseInteger(other.row.field_alias)) {
      user.ShowMessage("Please save the table before comparing to a field named by a number.");
      return false;
    }
    // Literal() goes by whether `compared` is set, so the old literal is emptied along with
    // setting it.
    rule.compared = other;
    rule.CompareValue.clear();
    return true;
  }
  user.ShowMessage(
      "Field name has been misspelled or is not of the correct type.  If you wish to define a "
      "literal, please enclose it in quotes.");
  return false;
}

bool CheckLiteral(User& user, LiteralKind kind, std::string_view literal) {
  switch (kind) {
    case LiteralKind::kText:
      // A lone quote mark both starts and ends with a quote, hence the minimum of 2; an empty text
      // is entered as two quotes.
      if (literal.size() >= 2 && literal.starts_with('"') && literal.ends_with('"')) return true;
      user.ShowMessage("Please surround literal text values in quotes.");
      break;
    case LiteralKind::kYesNo:
      if (literal == "-1" || literal == "0") return true;
      user.ShowMessage("You must enter a -1 (true) or 0 (false) for this field.");
      break;
    case LiteralKind::kNumber:
      if (ParseNumber(literal)) return true;
      user.ShowMessage(LiteralHint(kind));
      break;
    case LiteralKind::kDate:
      if (ParseDate(literal)) return true;
      user.Ask({.text = fmt::format(
                    "That date expression is not valid.  (example of valid date: {})", Today())});
      break;
  }
  return false;
}

}  // namespace

std::string ConditionListRow::Line() const {
  // With no conjunction the format begins with a space, which Trim takes off.
  return std::string(Trim(fmt::format("{} {}{} is {} {}{}", Conjunction, LeftParen,
                                      field.Reference(), Operator, ComparedTo(), RightParen)));
}

LiteralKind GetFieldType(const ComboField& field) {
  switch (field.row.field_type) {
    case db::FieldType::kText:
    case db::FieldType::kMemo:
      return LiteralKind::kText;
    case db::FieldType::kDate:
      return LiteralKind::kDate;
    case db::FieldType::kYesNo:
      return LiteralKind::kYesNo;
    default:
      return LiteralKind::kNumber;
  }
}

std::string LiteralHint(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::kText:
      return R"(Enter literal string within double quotes (ie: "abc") or select a field.)";
    case LiteralKind::kDate:
      return fmt::format("Enter date expression (ie: {}) or select a field.", Today());
    case LiteralKind::kYesNo:
      return "For logical true/false fields enter -1 for TRUE or 0 for FALSE.";
    case LiteralKind::kNumber:
      break;
  }
  return "Enter a numeric value (ie: 123) or select a field.";
}

bool SetComparedTo(User& user, ConditionListRow& rule, std::string_view typed,
                   const ComboFields& fields) {
  typed = Trim(typed);
  if (NamesField(typed)) return SetComparedField(user, rule, typed, fields);

  const LiteralKind kind = GetFieldType(rule.field);
  // An empty entry counts as 0 for a number; a yes/no or text field refuses it.
  if (kind == LiteralKind::kNumber && typed.empty()) typed = "0";
  if (!CheckLiteral(user, kind, typed) ||
      !FitsColumn(user, schema::Conditions().def, "field_value", typed)) {
    return false;
  }
  rule.compared.reset();
  rule.CompareValue = typed;
  return true;
}

}  // namespace qv
