// The dialog that edits the rules of one condition set and, for a query, the scope of records.

#pragma once

#include <string>

#include "main/dialogs/conditions.h"
#include "main/dialogs/rules/rule_list_dialog.h"
#include "main/tables/rules/condition_set.h"

namespace qv {

class Library;

class ConditionsDialog : public RuleListDialog {
 public:
  // The set is saved on OK.
  ConditionsDialog(Desk& desk, Library& library, const ConditionsRequest& request,
                   ConditionSet& set);

 private:
  void ShowRecordScope();
  void SaveRecordScope();
  void ConditionInsert(std::string caption, size_t position);
  void ModifyIt();
  void Remove();
  void Ok() override;

  Library& library_;
  ConditionSet& set_;
  const bool is_query_;
};

}  // namespace qv
