/*
 * Carries out what the rest of the program asks of the user by passing each call to the desk's
 * forms, to a dialog or to the program. The desk is fetched from program_ at every call that needs
 * it, so it must exist by then. Only GetdbTable decides something itself: whether anybody is there
 * to answer.
 */
#include "main/app/desktop_user.h"

#include <fmt/format.h>

#include "main/app/program.h"
#include "main/dialogs/busy_window.h"
#include "main/dialogs/error_window.h"
#include "main/dialogs/file_selection.h"
#include "platform/forms/boxes.h"

namespace qv {

Answer DesktopUser::Ask(const Box& box) { return ui::MessageBox(program_.desk().forms, box); }

std::optional<std::string> DesktopUser::InputBox(std::string_view prompt, std::string_view title,
                                                 std::string_view proposal) {
  return ui::InputBox(program_.desk().forms, prompt, title, proposal);
}

ErrorResponse DesktopUser::ShowError(ErrorReport& report) {
  return ErrorWindow::ShowError(program_.desk(), report);
}

std::optional<TableChoice> DesktopUser::GetdbTable(const TableChoice& current,
                                                   const TablePrompt& prompt) {
  Desk& desk = program_.desk();
  // The qv:: is needed, because the plain name would find this member function and not the dialog.
  if (desk.forms.attended()) return qv::GetdbTable(desk, program_.tables(), current, prompt);
  // Unattended, a dialog would have nobody to answer it, so the reason is reported, or a general
  // text if the prompt gives none. The empty result tells the caller that no table was chosen.
  ShowMessage(!prompt.why_asked.empty()
                  ? prompt.why_asked
                  : fmt::format("Cannot use the table {} in {}, and nobody is there to choose "
                                "another.",
                                current.location.name, current.location.database));
  return std::nullopt;
}

// The text goes to both the frame and the runtime, so a change here has to keep the two in step.
void DesktopUser::SetStatusLine(std::string_view text) {
  program_.desk().frame().SetStatusLine(text);
  program_.runtime().SetStatusLine(text);
}

void DesktopUser::StatusBox(std::string_view text) { BusyWindow::StatusBox(program_.desk(), text); }

void DesktopUser::BeginHourglass() { program_.desk().forms.BeginHourglass(); }

void DesktopUser::EndHourglass() { program_.desk().forms.EndHourglass(); }

void DesktopUser::Yield() { program_.desk().forms.Yield(); }

bool DesktopUser::attended() const { return program_.desk().forms.attended(); }

void DesktopUser::CloseAllForms() { program_.desk().CloseAllForms(); }

void DesktopUser::EndProgram() { program_.EndProgram(); }

void DesktopUser::AbandonProgram() { program_.AbandonProgram(); }

}  // namespace qv
