/*
 * Ties the windows to the shared services: it routes handler failures, finds the main window,
 * shows help and closes windows in bulk. The constructor installs the attempt hook on the forms,
 * and the destructor destroys the windows while the desk still exists. Help requests pass through
 * AskHelpViewer, which checks for the file and creates the viewer on first use.
 */
#include "main/dialogs/desk.h"

#include <vector>

#include "main/common/tag.h"
#include "platform/forms/help_viewer.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {

Desk::Desk(Services& services, ui::Forms& forms)
    : services(services),
      settings(services.settings),
      user(services.user),
      host(services.host),
      forms(forms) {
  forms.attempt = [this](std::string_view label, const ui::Form::Handler& handler) {
    this->services.Attempt(label, handler);
  };
}

// The windows refer to the desk, so they cannot outlive it.
Desk::~Desk() { forms.DestroyAll(); }

MainFrame& Desk::frame() {
  // The cast gives null both without a main window and for one of another type, so callers get
  // no_frame_ and need no check.
  auto* main_window = dynamic_cast<MainFrame*>(gMainForm.data());
  return main_window ? *main_window : no_frame_;
}

template <class Request>
void Desk::AskHelpViewer(Request request) {
  const Path file = settings.gAppPath / settings.gHelpFile;
  if (!IsFile(file)) {
    return user.ShowMessage(file.text() + "\rHelp file not found.", Icon::kExclamation, "Error");
  }
  if (!help_viewer_) help_viewer_ = std::make_unique<ui::HelpViewer>();
  request(*help_viewer_, file);
}

void Desk::ShowHelp(int context) {
  AskHelpViewer([&](ui::HelpViewer& viewer, const Path& file) {
    viewer.Show(file, settings.gHelpContextIds ? context : ui::kHelpContents);
  });
}

void Desk::ShowHelpContents() { ShowHelp(ui::kHelpContents); }

void Desk::ShowHelpOnHelp() {
  AskHelpViewer([](ui::HelpViewer& viewer, const Path& file) { viewer.ShowHelpOnHelp(file); });
}

void Desk::QuitHelp() {
  if (help_viewer_) help_viewer_->hide();
}

// Unloading one window may take others with it, and one that refuses is asked only once.
void Desk::CloseAllForms(const ui::Form* keep) {
  const std::vector<ui::Form*> loaded = forms.Loaded();
  // A QPointer turns null when its window is destroyed, so one that went along with an earlier
  // window is skipped.
  for (const auto& form : std::vector<QPointer<ui::Form>>(loaded.begin(), loaded.end())) {
    if (!form || form == keep || form == gMainForm) continue;
    if (!HasFlag(Upper(form->tag), "UNLOAD[OFF]")) form->Unload();
  }
}

void Desk::UnloadBlankForms() {
  for (ui::Form* form : forms.Loaded()) {
    if (form->caption() != " ") continue;
    form->Unload();
    return;
  }
}

}  // namespace qv
