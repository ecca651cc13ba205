/*
 * Filters the library's setup headers, read in name order, for both lists. An unsaved setup is
 * left out of the Open list, but the run list takes it while a window has it open. Unnamed headers
 * are deleted before the Open list is read.
 */
#include "main/runtime/setup_names.h"

#include <algorithm>

#include "main/common/tag.h"
#include "main/library/setup_changes.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool HasWindow(const Desk& desk, const SetupRow& setup) {
  return std::ranges::any_of(desk.forms.Loaded(), [&](const ui::Form* form) {
    return EqualsNoCase(GetTag(form->tag, "SETUPNAME"), setup.setup_name);
  });
}

std::vector<SetupIdentity> ListedSetups(Desk& desk, const Library& library, SetupList list,
                                        std::string_view last) {
  std::vector<SetupIdentity> listed;
  for (const SetupRow& setup : library.tblSetupHeader.All({&SetupRow::setup_name})) {
    if (setup.setup_name.empty() || setup.setup_name == kDictionaryName) continue;
    if (setup.unsaved && (list == SetupList::kOpenForm || !HasWindow(desk, setup))) continue;
    const SetupIdentity identity{setup.setup_id, setup.setup_name, setup.transfer_type};
    // The host is asked last, so it hears only of setups that would otherwise be listed.
    if (!desk.host.EventDisplaySetupName(list, identity)) continue;
    listed.push_back(identity);
    // Tested after the push, so the named setup is itself the last entry.
    if (EqualsNoCase(setup.setup_name, last)) break;
  }
  return listed;
}

}  // namespace

std::vector<SetupIdentity> QueryFileNames(Desk& desk, Library& library) {
  desk.services.Step("QueryFileNames", [&] { DeleteUnnamedSetups(library); });
  return ListedSetups(desk, library, SetupList::kOpenForm, "");
}

std::vector<SetupIdentity> RunnableSetups(Desk& desk, const Library& library,
                                          std::string_view last) {
  return ListedSetups(desk, library, SetupList::kRunForm, last);
}

}  // namespace qv
