// The search-and-replace rules that concern one field.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/engine/condition.h"
#include "main/engine/value_type.h"
#include "main/library/rows.h"
#include "platform/system/value.h"

namespace qv {

class Replacements {
 public:
  bool empty() const { return gReplacements.empty(); }
  void Add(const ReplacementRow& row, Condition condition);

  // Applies each rule whose condition holds, in order. True when one of them changed the value.
  bool ReplacementCheck(Value& value, const ValueType& type);

 private:
  struct ReplacementEntry {
    std::string SearchFor;
    std::string ReplaceWith;
    bool MatchCase;
    bool MatchWholeField;
    Condition condition;
  };

  bool ReplaceText(const ReplacementEntry& rule, Value& value);
  static bool ReplaceDate(const ReplacementEntry& rule, Value& value, const ValueType& type);

  std::vector<ReplacementEntry> gReplacements;
  std::string text_;
};

}  // namespace qv
