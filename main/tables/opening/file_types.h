// The kinds of file that a user can choose from: the installed drivers and their masks.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// Stands last in every list of file types. It is no driver.
DriverRow AllFiles();
bool IsAllFiles(const DriverRow& type);

// Reads gDrivers anew, and answers them followed by AllFiles.
std::vector<DriverRow> FillFileTypes(Library& library);

// "dBase III (*.DBF)"
std::string FileTypeText(const DriverRow& type);

// `masks` are separated by ";".
bool MatchesMasks(std::string_view file_name, std::string_view masks);

// The name is compared without regard to case.
std::optional<DriverRow> InstalledDriver(const Library& library, std::string_view name);

}  // namespace qv
