/*
 * Runs two pickers and turns each outcome into an optional: the answer when Ask() succeeds,
 * nothing otherwise. Choosing a table is left to TableFileDialog, while the index picker puts its
 * own checks on the name.
 */
#include "main/dialogs/file_selection.h"

#include "main/dialogs/pickers/file_dialog.h"
#include "main/dialogs/pickers/table_file_dialog.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/opening/upper_case_path.h"
#include "platform/system/file.h"

namespace qv {
namespace {

class IndexFileDialog : public FileDialog {
 public:
  IndexFileDialog(Desk& desk, const Path& table_directory, std::string_view mask)
      : FileDialog(desk, "Index Selection", {{.default_mask = std::string(mask)}, AllFiles()}),
        table_directory_(table_directory) {
    Begin(table_directory, "", "");
  }

  // The directory can be dropped because Accept() lets through only a file in the table's own.
  std::string index_file() const { return Path(UpperCasePath(NamedPath())).FileName(); }

 private:
  // An empty name counts as Cancel. A refused name falls through to FocusName() for another try.
  // Existence is tested first, so a missing file gets its own message.
  void Accept(const std::string& name) override {
    if (name.empty()) return Cancel();
    if (!IsFile(NamedPath())) {
      desk.user.ShowMessage("File Path does not exist.");
    } else if (!IsSameFile(NamedPath().Parent(), table_directory_)) {
      desk.user.ShowMessage("An index file must be in the directory of its table.");
    } else {
      return Dialog::Ok();
    }
    FocusName();
  }

  const Path table_directory_;
};

}  // namespace

std::optional<TableChoice> GetdbTable(Desk& desk, OpenTables& tables, const TableChoice& current,
                                      const TablePrompt& prompt) {
  TableFileDialog dialog(desk, tables, current, prompt);
  return dialog.Ask() ? std::optional(dialog.choice()) : std::nullopt;
}

std::optional<std::string> SelectIndexFile(Desk& desk, const Path& directory,
                                           std::string_view mask) {
  IndexFileDialog dialog(desk, directory, mask);
  return dialog.Ask() ? std::optional(dialog.index_file()) : std::nullopt;
}

}  // namespace qv
