#include "main/app/start_up.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include <QApplication>
#include <QIcon>

#include "main/app/configuration.h"
#include "main/app/first_library.h"
#include "main/app/look.h"
#include "main/common/file_names.h"
#include "main/common/ini.h"
#include "main/common/tokens.h"
#include "main/dialogs/choice_window.h"
#include "main/dialogs/program_icon.h"
#include "main/editor/main_window.h"
#include "main/library/copy_setup.h"
#include "main/library/library_updates.h"
#include "main/library/table_changes.h"
#include "main/tables/dictionary/dictionary_directions.h"
#include "platform/database/errors.h"
#include "platform/forms/strings.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {

void StartUp::Configure() {
  Stage(0, {
               [&] { ReadSwitches(); },
               [&] { ChooseProgramIni(desk_.services, launch_.program_name); },
               [&] { ReadLook(settings_); },
           });
  Stage(1, {
               [&] { ShowLoadMessage(); },
               [&] { LogIn(); },
           });
  Stage(3, {[&] { ReadSettings(desk_.services); }});
  Stage(4, {[&] { OpenFirstLibrary(desk_, library_); }});
  // That is the one failure which cannot be ignored.
  if (!library_.DbIsOpen()) desk_.user.AbandonProgram();
}

void StartUp::qvMain() {
  Stage(2, {
               [&] { NoteApplicationPath(desk_.services); },
               [&] { MendBtrieveOptions(settings_); },
           });
  Stage(3, {
               [&] { ChDirOK(settings_.gAppPath); },
               [&] { ChooseTemppath(desk_.services); },
           });
  Stage(4, {
               [&] { ChooseHelpFile(desk_.services); },
               [&] { library_.LoadDrivers(); },
               [&] { MoveDirectories(); },
               [&] { Ctl3dInit(settings_); },
               [&] { ChoiceWindow::qvChoice(desk_); },
               [&] { ShowMainWindow(); },
           });
  Stage(5, {
               [&] { UpgradeLibrary(); },
               [&] { ReadTitles(); },
               [&] { CopyDictionary(); },
               [&] { CopySetups(); },
               [&] { SetIcon(); },
               [&] { desk_.frame().SetupAliasUpdate(); },
               [&] { desk_.user.StatusBox("OFF"); },
               [&] { settings_.gDictDirections = ImportOrExport(library_); },
               [&] { OpenSockets(); },
               [&] { GreetHost(); },
               [&] { NameApplication(); },
           });
}

void StartUp::ShowFirstWindow() {
  Stage(5, {[&] { settings_.IsRuntime() ? ShowTransferWindow() : ShowTitle(); }});
}

void StartUp::Stage(int stage, std::initializer_list<Step> steps) {
  for (const Step& step : steps) {
    const auto attempt = [&] {
      try {
        step();
      } catch (const Error& error) {
        if (!ExplainRefusedLogin(error)) throw;
      }
    };
    if (desk_.services.Attempt("qvMain", attempt, stage) == Outcome::kAbandoned) {
      desk_.user.AbandonProgram();
    }
  }
}

bool StartUp::ExplainRefusedLogin(const Error& error) {
  if (login_.user.empty() && login_.password.empty()) return false;
  const std::string masked(Length(login_.password), '*');
  if (error.number() == db::kDatabaseNotFound) {
    desk_.user.ShowMessage(
        fmt::format("The specified MS-Access user name '{}' and/or password '{}' not accepted.  I "
                    "was unable to locate the required SYSTEM.MDA security file.",
                    login_.user, masked),
        Icon::kExclamation);
    return true;
  }
  if (error.number() == db::kLoginRefused) {
    desk_.user.ShowMessage(
        fmt::format("MS-Access user name '{}' or password '{}' specified in {} INI file or command "
                    "line is invalid.  Please remember that MS-Access passwords are "
                    "CASE-SENSITIVE.",
                    login_.user, masked, launch_.program_name));
    return true;
  }
  return false;
}

void StartUp::ReadSwitches() {
  settings_.gTrapErrors = !settings_.HasKeyword("[DESIGNMODE]");
  settings_.gVbxTest = !settings_.gTrapErrors && settings_.HasKeyword("VBXTEST");
  settings_.gAppSettings.RunHide = settings_.HasKeyword("[HIDE]");
}

void StartUp::ShowLoadMessage() {
  const std::string text = CommandArgument(desk_.services, "LOADMSG(").value_or("Loading...");
  if (!settings_.IsRuntime() && !text.empty()) desk_.user.StatusBox(text);
}

void StartUp::LogIn() {
  login_ = ReadLogin(desk_.services);
  desk_.services.engine.SetDefaultLogin(login_);
}

// Each entry is a request that is carried out once.
void StartUp::MoveDirectories() {
  for (int number = 1;; ++number) {
    const std::string key = fmt::format("REPLACEDBPATH{}", number);
    const std::string entry = Upper(ReadINI("DEFAULTS", key, settings_.gIniFile));
    const std::vector<std::string_view> items = ListItems(entry, ",");
    const std::string_view from = Trim(items[0]);
    const std::string_view to = Trim(items.size() > 1 ? items[1] : "");
    if (from.empty() || to.empty()) return;
    MoveDatabaseDirectory(library_, from, to);
    StrikeOut(key);
  }
}

void StartUp::ShowMainWindow() {
  if (settings_.IsRuntime()) {
    runtime_.LoadTransferWindow();
    return;
  }
  MainFrame& frame = desk_.forms.Open<MainWindow>(desk_, tables_, runtime_);
  frame.EnableToolTips(!EqualsNoCase(ReadINI("defaults", "autohelp", settings_.gIniFile), "OFF"));
  frame.menusupdate();
  frame.EnableRunItem(false);
  desk_.gMainForm->Show();
}

void StartUp::UpgradeLibrary() {
  if (!LibraryUpdates(library_)) throw Abandoned();
}

void StartUp::ReadTitles() {
  const ParametersRow parameters = library_.Parameters();
  AppSettings& titles = settings_.gAppSettings;
  settings_.gSetupAlias = parameters.SetupAlias();
  if (!parameters.app_title.empty()) titles.AppTitle = parameters.app_title;
  settings_.gAppName = titles.AppTitle;
  if (!parameters.main_title.empty()) {
    titles.MainTitle = parameters.main_title;
    titles.SubTitle = parameters.sub_title;
  }
  titles.TitleEnabled = parameters.disable_title == 0;
  if (!titles.AppTitle.empty()) QApplication::setApplicationName(ui::ToQt(titles.AppTitle));
}

void StartUp::CopyDictionary() {
  constexpr std::string_view kKey = "CopyDictionaryFrom";
  const std::string file = ReadINI("DEFAULTS", kKey, settings_.gIniFile);
  if (file.empty()) return;
  if (!CopyDictionaryFrom(library_, file)) throw Abandoned();
  StrikeOut(kKey);
}

void StartUp::CopySetups() {
  for (int number = 1;; ++number) {
    const std::string key = fmt::format("CopySetup{}", number);
    const std::string entry = ReadINI("DEFAULTS", key, settings_.gIniFile);
    if (entry.empty()) return;
    const std::vector<std::string_view> items = ListItems(entry, ",");
    const auto item = [&](size_t at) {
      return std::string(Trim(at < items.size() ? items[at] : ""));
    };
    const SetupCopy copy{.library_file = item(0), .source_name = item(1), .new_name = item(2)};
    if (copy.library_file.empty() || copy.source_name.empty() || copy.new_name.empty()) {
      desk_.user.ShowMessage("You must specify three parameters with the CopySetup INI setting.",
                             Icon::kExclamation, "Error");
      throw Abandoned();
    }

    const Hourglass hourglass(desk_.user);
    const std::string target = copy.source_name == copy.new_name ? "" : " to " + copy.new_name;
    desk_.user.SetStatusLine(
        fmt::format("Copying {} {}{}...", settings_.gSetupAlias, copy.source_name, target));
    if (!CopySetup(library_, copy)) throw Abandoned();
    StrikeOut(key);
    desk_.user.SetStatusLine("Ready");
  }
}

void StartUp::StrikeOut(std::string_view key) {
  library_.SyncSystemFiles();
  DeleteINI("DEFAULTS", key, settings_.gIniFile);
}

void StartUp::SetIcon() {
  const Path named = library_.Parameters().app_icon_path;
  if (named.empty()) return;
  if (const std::optional<Path> file = IconFile(named, settings_.gAppPath)) {
    return QApplication::setWindowIcon(QIcon(ui::ToQt(file->text())));
  }
  desk_.user.ShowMessage("Icon file not found: " + named.text(), Icon::kExclamation, "Error");
}

// Not before the library is ready: a host's commands come as soon as there is a socket.
void StartUp::OpenSockets() {
  host_.OpenSockets();
  if (settings_.gVbxTest) host_.RegisterOwnSocket();
}

void StartUp::GreetHost() {
  if (!host_.EventApp_start() || !host_.CheckModuleVersion()) desk_.user.EndProgram();
}

void StartUp::NameApplication() {
  if (settings_.gAppName.empty()) {
    settings_.gAppName = ReadDefault(desk_.services, "ApplicationName");
  }
  if (settings_.gAppName.empty()) settings_.gAppName = "Quorvel";
  desk_.frame().ShowAppName();
}

void StartUp::ShowTransferWindow() {
  TransferWindow& window = runtime_.LoadTransferWindow();
  window.SetupFileNames();
  if (settings_.gAppSettings.RunHide && !settings_.HasKeyword("[RUN(")) window.showMinimized();
}

void StartUp::ShowTitle() {
  if (ReadDefault(desk_.services, "SuppressTitle") == "ON") return;
  if (ReadDefault(desk_.services, "TitleEnabled") == "OFF") return;
  const auto is_in_the_way = [&](const ui::Form* form) {
    return form != desk_.gMainForm && form->isVisible();
  };
  if (std::ranges::none_of(desk_.forms.Loaded(), is_in_the_way)) desk_.frame().ShowTitle();
}

}  // namespace qv
