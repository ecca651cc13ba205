#include "main/engine/replacements.h"

#include <utility>

#include "main/common/tokens.h"
#include "platform/system/date_time.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// A shorter search text is taken for no date, and ends the replacing in a Date field.
constexpr size_t kShortestDate = 8;

}  // namespace

void Replacements::Add(const ReplacementRow& row, Condition condition) {
  gReplacements.push_back({row.search_for, row.replace_with, row.match_case, row.match_whole_field,
                           std::move(condition)});
}

bool Replacements::ReplacementCheck(Value& value, const ValueType& type) {
  bool changed = false;
  for (ReplacementEntry& rule : gReplacements) {
    if (!rule.condition.Holds()) continue;
    if (type.IsDate() && Length(rule.SearchFor) < kShortestDate) break;
    changed |= type.IsDate() ? ReplaceDate(rule, value, type) : ReplaceText(rule, value);
  }
  return changed;
}

// A value in which nothing is found stays the number or the null that it was.
bool Replacements::ReplaceText(const ReplacementEntry& rule, Value& value) {
  text_.clear();
  value.AppendTo(text_);
  if (rule.MatchWholeField) {
    if (rule.MatchCase ? text_ != rule.SearchFor : !EqualsNoCase(text_, rule.SearchFor)) {
      return false;
    }
    value.SetText(rule.ReplaceWith);
    return true;
  }
  if (rule.SearchFor.empty() || !ContainsNoCase(text_, rule.SearchFor)) return false;
  value = qvReplaceStr(text_, rule.SearchFor, rule.ReplaceWith, rule.MatchCase);
  return value.text() != text_;
}

// What is no date, such as 00/00/00, is found by its text.
bool Replacements::ReplaceDate(const ReplacementEntry& rule, Value& value, const ValueType& type) {
  const std::optional<DateTime> date = type.ToDate(value);
  if (date ? date != ParseDate(rule.SearchFor) : value.text() != rule.SearchFor) return false;
  const std::optional<DateTime> replacement = ParseDate(rule.ReplaceWith);
  value = replacement ? Value(*replacement) : Value(rule.ReplaceWith);
  return true;
}

}  // namespace qv
