// Finding and opening the library that the program starts with.

#pragma once

#include "main/dialogs/desk.h"

namespace qv {

class Library;

// Opens the library that the command text or the INI file names. Where that fails the user may
// choose another, try again or have it repaired; when nothing helps, this throws Abandoned.
void OpenFirstLibrary(Desk& desk, Library& library);

}  // namespace qv
