// The rules of one condition set while they are being edited. The library changes only with Save.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "main/library/library.h"
#include "main/tables/rules/combo_fields.h"
#include "main/tables/rules/selection_rule.h"

namespace qv {

class ConditionSet {
 public:
  // An empty id begins a new set. A field with the number 0 is one that is not in the library yet.
  ConditionSet(Library& library, std::string setup_id, std::string condition_id,
               ComboFields fields);

  const std::string& setup_id() const { return setup_id_; }
  // Empty while the library holds no rule of the set.
  const std::string& stored_id() const { return stored_id_; }
  // Those that were given, and any other that a stored rule names.
  const ComboFields& fields() const { return gComboFields; }
  const std::vector<ConditionListRow>& rules() const { return gConditions; }
  std::vector<std::string> Lines() const;

  void Insert(size_t position, ConditionListRow rule);
  void Replace(size_t position, ConditionListRow rule);
  void Remove(size_t position);

  // What is wrong with the parentheses.
  std::optional<std::string> Check() const;
  // All or nothing.
  void Save();

 private:
  ConditionListRow Describe(const ConditionRow& term);
  ComboField StoredField(bool is_destination, int field_order);
  ComboField UnsavedField(const std::string& alias) const;
  ConditionRow TermOf(const ConditionListRow& rule) const;
  void MendConjunctions();

  Library& library_;
  const std::string setup_id_;
  const std::string given_id_;
  std::string stored_id_;
  ComboFields gComboFields;
  std::vector<ConditionListRow> gConditions;
};

}  // namespace qv
