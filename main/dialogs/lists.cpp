/*
 * Puts up the dialogs that pick from a list and hands back the choice, or nothing when the user
 * cancels. The two dictionary functions work on the setup kDictionaryId, and maintaining it also
 * clears the setup to run while its dialog is up.
 */
#include "main/dialogs/lists.h"

#include <utility>

#include "main/dialogs/pickers/dictionary_lists.h"
#include "main/dialogs/pickers/list_dialog.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

class FieldList : public ListDialog {
 public:
  FieldList(Desk& desk, const std::vector<std::string>& lines)
      : ListDialog(desk, "Fields", "Field selection:", lines) {
    lstEntries->setCurrentRow(0);
  }

 private:
  // A line is a table heading if it ends in "..." once trailing spaces are cut, so a field line
  // must never end that way.
  bool IsOnTableLine() const { return TrimRight(ui::Text(lstEntries)).ends_with("..."); }

  void SelectionChanged() override { cmdOK->setEnabled(selected() && !IsOnTableLine()); }

  // Tests the line again, so a call that does not come from the disabled button cannot return a
  // table heading either.
  void Ok() override {
    if (!IsOnTableLine()) return Dialog::Ok();
    desk.user.ShowMessage("You must select a field, NOT a table name.");
  }
};

}  // namespace

std::optional<DictionaryChoice> ChooseDictionaryTable(Desk& desk, OpenTables& tables,
                                                      bool importing) {
  if (tables.library().TablesOf(kDictionaryId).empty()) {
    desk.user.ShowMessage(
        "No tables have been defined in data dictionary!  As the developer, you must list the "
        "tables in your application which you wish to make available to the user.  You do this "
        "with the Data Dictionary option which appears under the File menu when in Developer Mode "
        "(ie: When you load Quorvel from Windows and NOT from the VBX).");
    return std::nullopt;
  }
  DictionaryTableList list(desk, tables, importing);
  return list.Choose() ? std::optional(list.choice()) : std::nullopt;
}

void MaintainDataDictionary(Desk& desk, OpenTables& tables) {
  // The dialogs that it opens work on the dictionary, whatever is being edited or is to be run.
  const auto edited = desk.EditingSetup(std::string(kDictionaryId));
  // The id is copied into the guard before ChooseRunSetup({}) replaces it, so this must stay above
  // that call. The guard puts it back on leaving the function, and `mutable` lets the lambda move
  // its copy out.
  const ScopeExit to_run([&desk, before = desk.services.run.gRunSetupId]() mutable {
    desk.services.ChooseRunSetup(std::move(before));
  });
  desk.services.ChooseRunSetup({});
  DataDictionaryList(desk, tables).Ask();
}

std::optional<size_t> ChooseField(Desk& desk, const std::vector<std::string>& lines) {
  FieldList list(desk, lines);
  return list.Ask() ? list.selected() : std::nullopt;
}

std::optional<size_t> ChooseFromList(Desk& desk, const std::string& prompt,
                                     const std::string& title,
                                     const std::vector<std::string>& entries) {
  ListDialog list(desk, title, prompt, entries);
  return list.Ask() ? list.selected() : std::nullopt;
}

}  // namespace qv
