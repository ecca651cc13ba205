/*
 * Keeps the INF file beside a table up to date with the names of its index files. IndexINF takes
 * an index file named by the caller, while EnterDefaultIndex works out the name of the compound
 * index and passes it on to IndexINF. Both end in EnterIndex, which searches the numbered keys and
 * saves only when it has added one.
 */
#include "main/engine/index_inf.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/common/file_names.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv {
namespace {

Path Companion(const TableLocation& table, const std::string& extension) {
  return IndexDirectory(table) / (StripExtension(table.name) + "." + extension);
}

void EnterIndex(const TableLocation& table, const Path& index) {
  Profile information(Companion(table, "inf"));
  // The section is the connect text up to the first ";", or all of it when there is none.
  const std::string section = table.connect.substr(0, table.connect.find(';'));
  for (int number = 1;; ++number) {
    const std::string key = fmt::format("{}{}", index.Extension(), number);
    const std::string entered = information.Get(section, key);
    // Names are compared without extension or case. For "NAME.NDX" the keys tried are NDX1, NDX2
    // and so on; the first empty one takes "NAME".
    if (EqualsNoCase(StripExtension(entered), index.Stem())) return;
    if (!entered.empty()) continue;
    information.Set(section, key, index.Stem());
    return information.Save();
  }
}

}  // namespace

bool InfFileRequired(const Library& library, std::string_view connect) {
  const std::optional<DriverRow> driver = library.DriverFor(connect);
  return driver && driver->inf_file_req;
}

Path IndexDirectory(const TableLocation& table) {
  const Path database = table.database;
  // A database that is a file gives the folder that holds it.
  return IsDirectory(database) ? database : database.Parent();
}

bool IndexINF(Services& services, const TableLocation& table, std::string_view index_file) {
  if (!table.kind().has_indexes) return true;
  const Path index = index_file;
  // The extension forms the key in the INF file, so an index without one cannot be entered.
  if (index.Extension().empty()) {
    services.user.ShowMessage("Error: Extension must be specified for index: " + index.text());
    return false;
  }
  return services.Attempt("IndexINF", [&] { EnterIndex(table, index); }) == Outcome::kDone;
}

void EnterDefaultIndex(const Library& library, const TableLocation& table) {
  const std::optional<DriverRow> driver = library.DriverFor(table.connect);
  if (!driver || !driver->inf_file_req || !driver->compound_index) return;
  // The mask gives just the extension: with "*.MDX", table "ORDERS.DBF" leads to "ORDERS.MDX".
  const Path index = Companion(table, Path(driver->index_mask).Extension());
  if (IsFile(index)) IndexINF(library.services(), table, index.FileName());
}

void DeleteInfFile(const TableLocation& table) { RemoveFile(Companion(table, "inf")); }

}  // namespace qv
