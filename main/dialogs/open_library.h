// Choosing another library and going over to it.

#pragma once

#include <optional>
#include <string>

#include "main/dialogs/desk.h"
#include "platform/forms/form.h"
#include "platform/system/path.h"

namespace qv {

class Library;
class Run;

// The file dialog for a library, which starts in the home. None when cancelled.
std::optional<Path> AskLibraryFile(Desk& desk, std::string title = "Open Library");

// Closes the windows but `keep`, opens the file as the library and notes it in the INI file; the
// next run reads its look-up lists. False, with nothing changed, when the file is not a library.
bool OpenLibrary(Desk& desk, Library& library, Run& run, const Path& file,
                 const ui::Form* keep = nullptr);

}  // namespace qv
