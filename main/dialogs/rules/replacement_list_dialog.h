// The list of a setup's search-and-replace rules. Each change is stored at once.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/rules/rule_list_dialog.h"
#include "main/library/rows.h"

namespace qv {

class Library;

class ReplacementListDialog : public RuleListDialog {
 public:
  ReplacementListDialog(Desk& desk, Library& library, std::string setup_id);

 private:
  // Selects the rule of that id, or else the first.
  void ReplacementFillCombo(std::string_view selected_id = {});
  void ReplacementLoad(ReplacementRow rule);
  void Insert();
  void Delete();

  Library& library_;
  const std::string setup_id_;
  std::vector<ReplacementRow> rules_;
};

}  // namespace qv
