// Opening and saving setups. Every change is stored at once, so to save a setup is to name it, or
// to copy it under another name.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/host_events.h"
#include "platform/system/path.h"

namespace qv {

class Desk;
struct Editor;
class Library;
class MappingWindow;

// Whether the user may turn to another library meanwhile, which closes every window.
enum class Libraries { kAny, kOnlyThis };

void SetupOpen(Editor& editor);
// Opens and shows a window for the setup, with `status` in the status bar meanwhile.
MappingWindow& SetupLoad(Editor& editor, std::string_view setup_id, std::string_view status);

// A copy gets a window in place of this one.
void SetupSaveAs(MappingWindow& window, Libraries libraries = Libraries::kAny);
// Copies a setup of that library into the open one, and tells the host. None after a message.
std::optional<SetupIdentity> SaveCopy(Desk& desk, Library& library, const Path& library_file,
                                      const SetupIdentity& original, const std::string& name);

}  // namespace qv
