#include "tests/support/program/pick_table.h"

#include <utility>

#include "platform/system/text.h"
#include "tests/support/qt/drive.h"

namespace qv::test {
namespace {

template <class Test>
void ChooseFirst(QWidget& window, const char* list, const std::string& wanted, Test fits) {
  for (const std::string& entry : ItemsOf(window, list)) {
    if (fits(entry, wanted)) return Choose(window, list, entry);
  }
  throw std::runtime_error(std::string(list) + " does not offer " + wanted);
}

}  // namespace

Script& PickFile(Script& script, std::string driver_name, std::string path) {
  return script.Window("qvFileDlg", [=](QWidget& dialog) {
    if (!driver_name.empty()) ChooseFirst(dialog, "cmbFileTypes", driver_name, StartsWithNoCase);
    Type(dialog, "FileName", path);
    Click(dialog, "Command1");
  });
}

Script& PickListedTable(Script& script, std::string table) {
  return script.Window("qvList", [=](QWidget& list) {
    if (list.findChild<QWidget*>("Text1") && IsVisible(list, "Text1")) {
      Type(list, "Text1", table);
    } else {
      ChooseFirst(list, "List1", table, EqualsNoCase);
    }
    Click(list, "cmdOK");
  });
}

Script& PickTable(Script& script, std::string database, std::string table) {
  return PickListedTable(PickFile(script, "Quorvel Database", std::move(database)),
                         std::move(table));
}

}  // namespace qv::test
