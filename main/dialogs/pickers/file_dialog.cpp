#include "main/dialogs/pickers/file_dialog.h"

#include <algorithm>
#include <utility>

#include <QSignalBlocker>
#include <QStyle>

#include "main/common/file_names.h"
#include "main/tables/opening/file_types.h"
#include "platform/database/table_kinds.h"
#include "platform/forms/layout.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kHelpContext = 29;

bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A name that is still being typed may be one that cannot even be looked for.
bool CanBeBrowsed(const Path& file) {
  try {
    return !Contains(file.FileName(), "*") && IsFile(file);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

FileDialog::FileDialog(Desk& desk, std::string caption, std::vector<DriverRow> types)
    : Dialog(desk, {.name = "qvFileDlg",
                    .caption = std::move(caption),
                    .width = 9600_twips,
                    .height = 5700_twips}),
      types_(std::move(types)) {
  using namespace ui;
  for (const DriverRow& type : types_) cmbFileTypes->addItem(ToQt(FileTypeText(type)));
  DirectoryName->setFixedHeight(FileName->sizeHint().height());
  SetLayout(Column{
      Grow(Row{
          Grow(Column{"File &Names:", FileName, Grow(lstFiles),
                      "List Files of &Type:", cmbFileTypes},
               4),
          Grow(Column{"&Directories:", DirectoryName, Grow(lstDirectories), "Dri&ves:", cboDrive},
               3),
          Column{cmdOK, cmdCancel, Stretch(), cmdBrowse},
      }),
      FilePathName,
  });
  DirectoryName->setFocusProxy(lstDirectories);  // for the key of the label above it
  lstDirectories->setIconSize({16, 16});
  QSizePolicy keeps_its_place = cmdBrowse->sizePolicy();
  keeps_its_place.setRetainSizeWhenHidden(true);
  cmdBrowse->setSizePolicy(keeps_its_place);

  SetButtons(cmdOK, cmdCancel, "FileDlg_OK");
  OnHelp(nullptr, kHelpContext);
  On(FileName, &QLineEdit::textChanged, [this] { ShowPath(); });
  OnKey(FileName, [this](QKeyEvent& key) { return IsEnter(key) && TakePattern(); });
  On(lstFiles, &QListWidget::itemSelectionChanged, [this] { TakeSelectedFile(); });
  On(lstFiles, &QListWidget::itemPressed, [this] { TakeSelectedFile(); });
  On(lstFiles, &QListWidget::itemDoubleClicked, [this] { cmdOK->click(); });
  On(lstDirectories, &QListWidget::itemDoubleClicked, [this] { EnterSelectedDirectory(); });
  OnKey(lstDirectories, [this](QKeyEvent& key) {
    if (IsEnter(key)) EnterSelectedDirectory();
    return IsEnter(key);
  });
  OnClick(cmbFileTypes, [this] { TypeChosen(); });
  OnClick(cboDrive, [this] { EnterDrive(Upper(Text(cboDrive)), "Unable to access drive "); });
}

void FileDialog::Begin(const Path& directory, std::string_view type_name, std::string_view name) {
  for (const Path& start : {directory, Path(), Path("/")}) {
    try {
      ReadDirectory(start);
      break;
    } catch (const Error&) {
      // The next is tried.
    }
  }
  ui::SetText(FileName, name);
  SelectType(type_name);
  if (name.empty()) ShowPatternAsName();
}

void FileDialog::SelectType(std::string_view type_name) {
  const auto found = std::ranges::find_if(
      types_, [&](const DriverRow& type) { return EqualsNoCase(type.driver_name, type_name); });
  cmbFileTypes->setCurrentIndex(found == types_.end() ? 0
                                                      : static_cast<int>(found - types_.begin()));

  const bool btrieve = db::KindOf(type().driver_connect).defined_in_dictionary;
  if (btrieve) ui::SetText(FileName, "FILE.DDF");
  FileName->setEnabled(!btrieve);
  cmdBrowse->setVisible(type().use_dir_for_db);
  pattern_ = type().default_mask;
  ShowFiles();
}

void FileDialog::TypeChosen() {
  const bool has_name =
      FileName->isEnabled() && !TypedName().empty() && !TypedName().starts_with('*');
  SelectType(type().driver_name);
  if (!has_name) ShowPatternAsName();
}

void FileDialog::ShowPatternAsName() {
  if (FileName->isEnabled()) ui::SetText(FileName, pattern_);
}

void FileDialog::FocusName() {
  FileName->setFocus();
  FileName->selectAll();
}

std::string FileDialog::TypedName() const { return std::string(Trim(ui::Text(FileName))); }

Path FileDialog::NamedPath() const {
  const Path name = TypedName();
  return name.IsAbsolute() ? name : directory_ / name.text();
}

void FileDialog::ReadDirectory(const Path& directory) {
  const std::string located = Locate(directory);
  std::vector<std::string> directories = ListDirectories(located);
  files_ = ListFiles(located);
  directory_ = located;

  std::erase_if(directories, [](const std::string& name) { return name.starts_with('.'); });
  if (located != "/") directories.insert(directories.begin(), "..");
  ui::SetItems(lstDirectories, directories);
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  for (int row = 0; row < lstDirectories->count(); ++row)
    lstDirectories->item(row)->setIcon(folder);
  ui::SetText(DirectoryName, located);
  ShowFiles();
  ShowPath();
}

bool FileDialog::EnterDirectory(const Path& directory) {
  try {
    ReadDirectory(directory);
    return true;
  } catch (const Error& error) {
    desk.user.ShowMessage(error.what(), Icon::kExclamation, "Error");
    return false;
  }
}

void FileDialog::EnterSelectedDirectory() {
  if (lstDirectories->currentItem() &&
      EnterDirectory(directory_ / ui::FromQt(lstDirectories->currentItem()->text()))) {
    lstDirectories->setCurrentRow(0);
  }
}

void FileDialog::EnterDrive(const std::string& drive, std::string_view failure) {
  try {
    ReadDirectory(drive + "/");
    ShowPatternAsName();
  } catch (const Error&) {
    desk.user.ShowMessage(std::string(failure) + drive, Icon::kExclamation, "Error");
  }
}

void FileDialog::ShowFiles() {
  std::vector<std::string> shown = files_;
  std::erase_if(shown, [&](const std::string& name) {
    return !MatchesMasks(name, pattern_) || !Offers(directory_ / name);
  });
  ui::SetItems(lstFiles, shown);
  const QSignalBlocker keeps_the_name(lstFiles);
  ui::SetText(lstFiles, TypedName());
}

void FileDialog::ShowPath() {
  ui::SetText(FilePathName, NamedPath().text());
  cmdBrowse->setEnabled(CanBeBrowsed(NamedPath()));
}

void FileDialog::TakeSelectedFile() {
  const QList<QListWidgetItem*> selected = lstFiles->selectedItems();
  if (FileName->isEnabled() && !selected.isEmpty()) FileName->setText(selected.front()->text());
}

bool FileDialog::TakePattern() {
  const Path named = NamedPath();
  if (!Contains(named.FileName(), "*.")) return false;
  if (!EnterDirectory(named.Parent())) return true;
  pattern_ = named.FileName();
  if (pattern_.ends_with(';')) pattern_.pop_back();
  ShowPatternAsName();
  ShowFiles();
  FocusName();
  return true;
}

void FileDialog::Ok() {
  const std::string name = TypedName();
  if (name.size() == 2 && name.ends_with(':')) {
    EnterDrive(name, "Error accessing drive ");
  } else if (!name.empty() && DirExists(NamedPath())) {
    if (EnterDirectory(NamedPath())) ShowPatternAsName();
  } else {
    return Accept(name);
  }
  FocusName();
}

}  // namespace qv
