// The commands on the program as a whole: registration, runs, titles, menus, controls and dialogs.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/dialogs/change_controls.h"
#include "main/dialogs/lists.h"
#include "main/dialogs/open_library.h"
#include "main/hostapi/request.h"
#include "main/library/aliases.h"
#include "main/runtime/design_mode.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/boxes.h"
#include "platform/forms/controls.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

AppSettings& Titles(Request& request) { return request.desk.settings.gAppSettings; }

void Connect(Request& request) {
  DesignMode(request.desk);
  request.session.gApiHost = request.sender;
}

void LibraryFile(Request& request) {
  if (request.IsRead()) return request.AddText(request.tables.library().gLibraryFile.text());
  if (!request.IsWrite()) return;
  Require(request.During(kDuringAppStart), 40013,
          "SEND LIBRARY option is available only from APP_START event.");
  const std::string path = request.message.NextText();
  Require(IsFile(path), 40014, fmt::format("Library path does not exist: '{}'", path));
  Require(OpenLibrary(request.desk, request.tables.library(), request.runtime.run(), path), 40015,
          fmt::format("Invalid library '{}.", path));
}

void EndProgram(Request& request) {
  request.desk.user.EndProgram();
  throw CommandRefusal{40001, "Unable to end program."};
}

void DataReady(Request& request) {
  request.desk.services.SetHostRecordCount(std::max(request.message.NextNumber(), 0));
}

// Four texts, of which the second must name a table of the dictionary, and a number.
// A refused answer is not taken: the Lists dialog keeps waiting for a sound one, or keeps its own.
void AnswerDictTable(Request& request) {
  std::vector<std::string> items(5);
  for (std::string& item : items) item = request.message.NextText();
  Require(!TableAliasID(request.tables.library(), kDictionaryId, items[1]).empty(), 40078,
          fmt::format("LinkedTableAlias '{}' is invalid.", items[1]));
  request.session.EventReply = Join(items, request.desk.settings.gApiDelimiter);
}

void AnswerEvent(Request& request) {
  if (request.During(kDuringBrowseTable)) {
    request.session.EventReply = request.message.NextText();
  } else if (request.During(kDuringDictTable)) {
    AnswerDictTable(request);
  } else if (request.During(kDuringAppStart)) {
    request.session.module_version = request.message.NextText();
  }
}

// The windows that start-up loads raise their events just when a host sends its first run.
void RunSetups(Request& request) {
  const bool starting = request.session.starting;
  Require(request.During("") || (starting && !request.During(kDuringAppStart) &&
                                 !request.desk.services.run.gInTransfer),
          40077, "QV_RUN command may not be called from within any Quorvel event.");
  const AppSettings& options = request.desk.settings.gAppSettings;
  const std::string command =
      fmt::format("[RUN({})]{}{}{}", request.NextValue(), options.RunClose ? " [CLOSE]" : "",
                  options.RunHide ? " [HIDE]" : "", options.RunNoCancel ? " [NOCANCEL]" : "");
  if (starting || request.runtime.IsBusy())
    return request.session.postponed_runs.push_back(command);
  request.runtime.ProcessCommandline(command);
}

template <bool AppSettings::*option>
void SetRunOption(Request& request) {
  request.desk.settings.gAppSettings.*option = request.message.NextNumber() != 0;
}

void RunHidden(Request& request) {
  SetRunOption<&AppSettings::RunHide>(request);
  if (request.desk.gMainForm) request.desk.gMainForm->Hide();
}

void NameApplication(Desk& desk, const std::string& name) {
  desk.settings.gAppSettings.AppTitle = name;
  desk.settings.gAppName = name;
  if (desk.gMainForm) desk.gMainForm->SetCaption(name);
}

void ApplicationName(Request& request) {
  NameApplication(request.desk, request.message.NextText());
}

void TitleCaption(Request& request) {
  AppSettings& titles = Titles(request);
  titles.MainTitle = request.message.NextText();
  if (titles.AppTitle.empty()) NameApplication(request.desk, titles.MainTitle);
  request.desk.frame().RefreshTitle();
}

void SubTitleCaption(Request& request) {
  Titles(request).SubTitle = request.message.NextText();
  request.desk.frame().RefreshTitle();
}

template <int AppSettings::*size>
void SetFontSize(Request& request) {
  Titles(request).*size = request.message.NextNumber();
  request.desk.frame().RefreshTitle();
}

void TitleEnabled(Request& request) {
  Titles(request).TitleEnabled = request.message.NextNumber() != 0;
  if (request.desk.settings.IsRuntime()) return;
  if (Titles(request).TitleEnabled) {
    request.desk.frame().ShowTitle();
  } else {
    request.desk.UnloadBlankForms();
  }
}

void SelectMenuItem(Request& request) {
  const std::string caption = Upper(request.message.NextText());
  if (request.desk.settings.IsRuntime()) return;
  request.selected.menu_item = request.desk.frame().FindMenuItem(caption);
  Require(request.selected.menu_item, 40008, fmt::format("Menu caption '{}' not found.", caption));
}

void MenuText(Request& request) {
  const std::string text = request.message.NextText();
  if (QAction* item = request.selected.menu_item) ui::SetText(item, text);
}

template <void (QAction::*set)(bool)>
void SetMenuFlag(Request& request) {
  const bool on = request.message.NextNumber() != 0;
  if (QAction* item = request.selected.menu_item) (item->*set)(on);
}

void ToolbarButton(Request& request) {
  const int button = request.message.NextNumber();
  const bool visible = request.message.NextNumber() != 0;
  if (!request.desk.settings.IsRuntime()) request.desk.frame().ShowToolbarButton(button, visible);
}

// A missing caption is refused with `number`, and one that is not found with the next.
void ChangeControl(Request& request, std::string_view property, int number) {
  const std::string caption = request.message.NextText();
  Require(!caption.empty(), number,
          fmt::format("QV_CONTROL{} requires you specify a control caption.", property));
  const std::string flag = std::to_string(request.message.NextNumber());
  ui::Form* window = request.session.current_window;
  Require(window != nullptr && ChangeControls(*window, caption, property, flag), number + 1,
          fmt::format("QV_CONTROL{} requires you specify a VALID control caption on the current "
                      "form. Caption '{}' was not found",
                      property, caption));
}

// A style is the sum of the buttons, the icon and 256 times the default button.
void ShowMessageBox(Request& request) {
  Box box{.text = request.message.NextText()};
  const int style = request.message.NextNumber();
  box.title = request.message.NextText();
  if (const int buttons = style & 0xF; buttons <= static_cast<int>(Buttons::kRetryCancel)) {
    box.buttons = static_cast<Buttons>(buttons);
  }
  if (const int icon = style & 0x70; icon <= static_cast<int>(Icon::kInformation)) {
    box.icon = static_cast<Icon>(icon);
  }
  box.default_button = (style >> 8) & 3;
  request.AddNumber(static_cast<int>(request.desk.user.Ask(box)));
}

void ShowInputBox(Request& request) {
  const std::string prompt = request.message.NextText();
  const std::string title = request.message.NextText();
  const std::string proposal = request.message.NextText();
  request.AddText(request.desk.user.InputBox(prompt, title, proposal).value_or(""));
}

void ShowListBox(Request& request) {
  const std::string prompt = request.message.NextText();
  const std::string title = request.message.NextText();
  std::vector<std::string> gApiList = Split(request.message.NextText(), ",");
  for (std::string& entry : gApiList) entry = std::string(Trim(entry));
  const std::optional<size_t> chosen = ChooseFromList(request.desk, prompt, title, gApiList);
  request.AddNumber(chosen ? *chosen + 1 : 0);
}

void ShowFileDialog(Request& request) {
  const auto next = [&] {
    const auto item = request.message.NextItem();
    Require(item.has_value(), 40086, "You did not specify enough parameters with QV_FILEDIALOG.");
    return *item;
  };
  ui::FileRequest file{.must_exist = false};
  file.file_name = next();
  file.directory = next();
  file.default_extension = next();
  file.title = next();
  file.filter = next();

  const ScopedValue no_events(request.session.gApiHost, "");
  try {
    request.AddText(ui::FileDialog(request.desk.forms, file).value_or(Path()).text());
  } catch (const Error& error) {
    throw CommandRefusal{40086,
                         fmt::format("Bad QV_FILEDIALOG parameter.  Error: {}", error.what())};
  }
}

constexpr HostCommand kProgramCommands[] = {
    {QV_CONNECT, Connect},
    {QV_LIBRARY, LibraryFile},
    {QV_ENDPROGRAM, EndProgram},
    {QV_DATAREADY, DataReady},
    {QV_EVENTREPLY, AnswerEvent},
    {QV_RUN, RunSetups},
    {QV_RUNCLOSE, SetRunOption<&AppSettings::RunClose>},
    {QV_RUNHIDE, RunHidden},
    {QV_RUNNOCANCEL, SetRunOption<&AppSettings::RunNoCancel>},
    {QV_APPLICATIONNAME, ApplicationName},
    {QV_TITLECAPTION, TitleCaption},
    {QV_SUBTITLECAPTION, SubTitleCaption},
    {QV_TITLEFONTSIZE, SetFontSize<&AppSettings::TitleFontSize>},
    {QV_SUBTITLEFONTSIZE, SetFontSize<&AppSettings::SubTitleFontSize>},
    {QV_TITLEENABLED, TitleEnabled},
    {QV_MENUCAPTION, SelectMenuItem},
    {QV_MENUTEXT, MenuText},
    {QV_MENUENABLED, SetMenuFlag<&QAction::setEnabled>},
    {QV_MENUVISIBLE, SetMenuFlag<&QAction::setVisible>},
    {QV_TOOLBARBUTTON, ToolbarButton},
    {QV_CONTROLENABLED, [](Request& request) { ChangeControl(request, "ENABLED", 40080); }},
    {QV_CONTROLVISIBLE, [](Request& request) { ChangeControl(request, "VISIBLE", 40082); }},
    {QV_MSGBOX, ShowMessageBox},
    {QV_INPUTBOX, ShowInputBox},
    {QV_LISTBOX, ShowListBox},
    {QV_FILEDIALOG, ShowFileDialog},
};

}  // namespace

std::span<const HostCommand> ProgramCommands() { return kProgramCommands; }

}  // namespace qv
