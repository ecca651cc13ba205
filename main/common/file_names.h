// File names as the library holds them, and what a user is told of a file. Path (platform/system)
// takes a path apart.

#pragma once

#include <string>
#include <string_view>

#include "platform/system/error.h"
#include "platform/system/path.h"

namespace qv {

// The name or path without the extension of its last part.
std::string StripExtension(std::string_view name);

// A path in the directory, without an extension, that no file has, whatever its extension.
Path Unique(const Path& directory);

// False when the directory cannot be made the current one.
bool ChDirOK(const Path& directory);
// An empty path counts as the current directory.
bool DirExists(const Path& directory);

// "Unable to read this file." with the reason the system gave.
std::string UnreadableFileText(const Error& error);

}  // namespace qv
