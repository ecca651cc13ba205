/*
 * Builds the list of file types from the installed drivers and tests file names against their
 * masks.
 */
#include "main/tables/opening/file_types.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/system/text.h"

namespace qv {

DriverRow AllFiles() { return {.driver_name = "All Files", .default_mask = "*.*"}; }

bool IsAllFiles(const DriverRow& type) { return type.driver_name == AllFiles().driver_name; }

std::vector<DriverRow> FillFileTypes(Library& library) {
  library.services().Attempt("FillFileTypes", [&] { library.LoadDrivers(); });
  // The copy is made whatever Attempt answers, so the list has at least the entry for all files.
  std::vector<DriverRow> types = library.gDrivers;
  types.push_back(AllFiles());
  return types;
}

std::string FileTypeText(const DriverRow& type) {
  // The trim removes the space that a driver without a name would leave in front.
  return std::string(TrimLeft(fmt::format("{} ({})", type.driver_name, type.default_mask)));
}

bool MatchesMasks(std::string_view file_name, std::string_view masks) {
  return std::ranges::any_of(Split(masks, ";"), [&](std::string_view mask) {
    // "*.*" accepts every name, even "README" without a period.
    return Trim(mask) == "*.*" || MatchesWildcard(file_name, Trim(mask));
  });
}

std::optional<DriverRow> InstalledDriver(const Library& library, std::string_view name) {
  for (const DriverRow& driver : library.gDrivers) {
    // The first match wins, and it is a copy, so reloading gDrivers does not disturb it.
    if (EqualsNoCase(driver.driver_name, name)) return driver;
  }
  return std::nullopt;
}

}  // namespace qv
