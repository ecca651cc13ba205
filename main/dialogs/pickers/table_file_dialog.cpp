#include "main/dialogs/pickers/table_file_dialog.h"

#include <optional>

#include "main/common/file_names.h"
#include "main/common/ini.h"
#include "main/dialogs/pickers/table_list.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/opening/name_checks.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Purpose = TablePrompt::Purpose;
using Verdict = TablePicker::Verdict;

constexpr char kIniSection[] = "Defaults";

const char* CaptionFor(Purpose purpose) {
  switch (purpose) {
    case Purpose::kDictionary:
      return "Select Dictionary File";
    case Purpose::kDestination:
      return "Select Destination File";
    case Purpose::kDestinationBase:
      return "Select file to base destination on";
    default:
      return "Select Source File";
  }
}

}  // namespace

TableFileDialog::TableFileDialog(Desk& desk, OpenTables& tables, const TableChoice& current,
                                 const TablePrompt& prompt)
    : FileDialog(desk, CaptionFor(prompt.purpose), FillFileTypes(tables.library())),
      tables_(tables),
      picker_(tables, current, prompt) {
  OnClick(cmdBrowse, [this] { BrowseData(); });
  IsAdding() ? BeginWhereLastLeft() : BeginAtCurrentTable();
  // A driver that is no longer installed cannot be kept.
  cmbFileTypes->setEnabled(!prompt.keep_file_type ||
                           &current.location.kind() != &db::KindOf(type().driver_connect));
  ShowWhetherTypeWillDo();
}

bool TableFileDialog::IsDestination() const {
  return picker_.prompt().purpose == Purpose::kDestination;
}

std::string TableFileDialog::IniKey(const char* name) const {
  return std::string(IsDestination() ? "Destn" : "Source") + name;
}

void TableFileDialog::BeginWhereLastLeft() {
  const auto last = [&](const char* name) {
    return ReadINI(kIniSection, IniKey(name), desk.settings.gIniFile);
  };
  const std::string last_type = last("FileType");
  const int entry = cmbFileTypes->findText(ui::ToQt(last_type), Qt::MatchContains);
  std::string type_name = picker_.current().driver_name;
  if (!last_type.empty() && entry >= 0) {
    cmbFileTypes->setCurrentIndex(entry);
    type_name = type().driver_name;
  }
  Begin(last("DefaultDBPath"), type_name, "");
}

void TableFileDialog::BeginAtCurrentTable() {
  const TableLocation& table = picker_.current().location;
  std::optional<DriverRow> driver =
      InstalledDriver(tables_.library(), picker_.current().driver_name);
  if (!driver) driver = tables_.library().DriverFor(table.connect).value_or(DriverRow());
  if (driver->use_dir_for_db) {
    Begin(table.database, driver->driver_name, table.name);
  } else {
    Begin(Path(table.database).Parent(), driver->driver_name, Path(table.database).FileName());
  }
}

// The choice stands even where it cannot be remembered.
void TableFileDialog::RememberPlace() {
  WriteINI(kIniSection, IniKey("DefaultDBPath"), directory().text(), desk.settings.gIniFile);
  WriteINI(kIniSection, IniKey("FileType"), choice().driver_name, desk.settings.gIniFile);
}

void TableFileDialog::ShowWhetherTypeWillDo() {
  cmdOK->setEnabled(!IsDestination() || !IsAllFiles(type()));
}

void TableFileDialog::TypeChosen() {
  FileDialog::TypeChosen();
  if (IsAdding()) ShowPatternAsName();
  ShowWhetherTypeWillDo();
}

// The library holds the setups, and a run that wrote into it could lose them.
bool TableFileDialog::Offers(const Path& file) const {
  return !IsDestination() || !IsSameFile(file, tables_.library().gLibraryFile);
}

void TableFileDialog::Accept(const std::string& name) {
  const std::optional<Path> file = picker_.FileNamed(directory(), name, type());
  if (!file) return FocusName();
  if (file->IsAbsolute() && DirExists(file->Parent()) && EnterDirectory(file->Parent())) {
    ui::SetText(FileName, file->FileName());
  }

  const std::optional<DriverRow> driver = picker_.DriverOf(*file, type());
  if (!driver) return cmbFileTypes->setFocus();
  SelectType(driver->driver_name);

  const Verdict verdict = picker_.TakeFile(*file, *driver);
  if (verdict == Verdict::kRefused) return FocusName();
  if (verdict == Verdict::kCancelled) return Cancel();
  if (verdict == Verdict::kNeedsTable && !TableList(desk, tables_, picker_).Ask()) return Cancel();
  RememberPlace();
  Dialog::Ok();
}

void TableFileDialog::BrowseData() {
  const Path file = NamedPath();
  // What is shown here has to be a file that OK would take.
  if (type().use_dir_for_db && !VerifyTableFileName(desk.user, file.Parent(), file.FileName()))
    return FocusName();
  const TableChoice table{
      .driver_name = type().driver_name,
      .location = {file.Parent().text(), type().driver_connect, file.FileName()},
      .manual_update = picker_.current().manual_update};
  if (!BrowseLooseTable(desk, tables_, table)) Cancel();
}

}  // namespace qv
