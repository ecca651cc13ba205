/*
 * Builds the two-page options window, fills its controls from a SetupOptions value and, on OK,
 * reads them back into that value and stores it. ShowOptions and TakeOptions mirror each other
 * field by field, so an option added to one needs its line in the other. The tag carries one note
 * from the sorting box to Ok: that the setup's window must list its fields anew.
 */
#include "main/dialogs/options/configuration_dialog.h"

#include <utility>

#include "main/common/tag.h"
#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kConfigurationHelp = 104;

}  // namespace

ConfigurationDialog::ConfigurationDialog(Desk& desk, Library& library, SetupOptions options)
    : Dialog(desk, {.name = "qvOptions", .caption = "Configuration Options", .width = 6600_twips}),
      library_(library),
      options_(std::move(options)) {
  using namespace ui;
  SetLayout(Column{
      Grow(Named("VSIndexTab1", Tabs({
                                    {"&Transfer Setup Options",
                                     Column{
                                         chkReadOnly,
                                         Row{chkIgnoreDuplicates, lblDuplicates, Stretch()},
                                         chkVerifySetup,
                                         chkDisableGauge,
                                         chkSortFields,
                                         "Program to run before transfer:",
                                         ProgramBefore,
                                         Row{chkWaitBefore, chkBeforeMinimize, Stretch()},
                                         "Program to run after transfer:",
                                         ProgramAfter,
                                         Row{chkWaitAfter, chkAfterMinimize, Stretch()},
                                         chkDeleteAfterUpdate,
                                         Stretch(),
                                     }},
                                    {"Global &Options",
                                     Column{
                                         chkDisallowNulls,
                                         "Title of Runtime Window:",
                                         RuntimeTitle,
                                         Stretch(),
                                     }},
                                }))),
      Row{Stretch(), cmdOK, cmdCancel, cmdHelp},
  });
  SetButtons(cmdOK, cmdCancel, "ConfigurationOK");
  OnHelp(cmdHelp, kConfigurationHelp);
  // The click leaves only a note, which Ok acts on, so a cancelled dialog refreshes nothing. Two
  // clicks that restore the first state still leave the note and cost one needless refresh.
  OnClick(chkSortFields, [this] { AddTag(tag, "OUTLINEREFRESH"); });
  ShowOptions();
}

void ConfigurationDialog::ShowOptions() {
  // A setup that is not stored yet has nothing that these could be kept in.
  for (QWidget* control : std::initializer_list<QWidget*>{
           chkReadOnly, chkIgnoreDuplicates, lblDuplicates, chkVerifySetup, chkDisableGauge,
           chkSortFields, ProgramBefore, chkWaitBefore, chkBeforeMinimize, ProgramAfter,
           chkWaitAfter, chkAfterMinimize}) {
    control->setEnabled(options_.header.has_value());
  }
  if (const auto& header = options_.header) {
    chkReadOnly->setChecked(header->read_only);
    chkIgnoreDuplicates->setChecked(header->ignore_duplicates);
    chkVerifySetup->setChecked(header->verify_setup);
    chkDisableGauge->setChecked(header->disable_gauge);
    // Here sort_fields is a number and not a bool. Any value but 0 shows as ticked, and
    // TakeOptions writes back 1 or 0, so a stored 5 would become 1 on OK.
    chkSortFields->setChecked(header->sort_fields != 0);
    ui::SetText(ProgramBefore, header->program_before);
    chkWaitBefore->setChecked(header->before_wait);
    chkBeforeMinimize->setChecked(header->before_minimize);
    ui::SetText(ProgramAfter, header->program_after);
    chkWaitAfter->setChecked(header->after_wait);
    chkAfterMinimize->setChecked(header->after_minimize);
  }
  chkDeleteAfterUpdate->setChecked(options_.delete_after_update);
  // A disabled box still shows the stored choice, and TakeOptions reads it back unchanged.
  chkDeleteAfterUpdate->setEnabled(options_.may_delete);
  chkDisallowNulls->setChecked(options_.disallow_nulls);
  ui::SetText(RuntimeTitle, options_.runtime_title);
}

// Changes only the dialog's copy and leaves the storing to Ok. Without a header the setup's own
// controls are not read, so an absent header stays absent.
void ConfigurationDialog::TakeOptions() {
  if (auto& header = options_.header) {
    header->read_only = chkReadOnly->isChecked();
    header->ignore_duplicates = chkIgnoreDuplicates->isChecked();
    header->verify_setup = chkVerifySetup->isChecked();
    header->disable_gauge = chkDisableGauge->isChecked();
    header->sort_fields = chkSortFields->isChecked() ? 1 : 0;
    header->program_before = ui::Text(ProgramBefore);
    header->before_wait = chkWaitBefore->isChecked();
    header->before_minimize = chkBeforeMinimize->isChecked();
    header->program_after = ui::Text(ProgramAfter);
    header->after_wait = chkWaitAfter->isChecked();
    header->after_minimize = chkAfterMinimize->isChecked();
  }
  options_.delete_after_update = chkDeleteAfterUpdate->isChecked();
  options_.disallow_nulls = chkDisallowNulls->isChecked();
  options_.runtime_title = ui::Text(RuntimeTitle);
}

void ConfigurationDialog::Ok() {
  TakeOptions();
  // The new order of the fields has to be stored before the setup's window is told to list them
  // anew.
  StoreSetupOptions(library_, options_);
  if (HasFlag(tag, "OUTLINEREFRESH")) RefreshSetupWindow();
  Dialog::Ok();
}

// The fields of the setup's window are listed in another order now.
void ConfigurationDialog::RefreshSetupWindow() {
  const Hourglass hourglass(desk.user);
  // Without a header there is no setup id to name, so no window is told.
  if (options_.header) desk.frame().SetupOutlinesChanged(options_.header->setup_id);
}

}  // namespace qv
