/*
 * Takes a table's definition out of the Btrieve dictionary in its directory, if the database lists
 * the table. The directory first gets an index file where it has none, and then the dictionary is
 * opened, changed and closed. The services answer zero for success, and any other answer makes the
 * whole call fail with one general notice.
 */
#include "main/tables/opening/btrieve.h"

#include <fmt/format.h>

#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/system/file.h"

namespace qv {
namespace {

// The services refuse a directory without index definitions, so the program brings empty ones.
bool ProvideIndexFile(Services& services, const Path& directory) {
  const Path index_file = directory / "index.ddf";
  if (IsFile(index_file)) return true;
  const Path pattern = services.settings.gAppPath / "index.btv";
  if (!IsFile(pattern)) {
    services.user.ShowMessage(fmt::format("Cannot open {}.  File not found.", pattern.text()),
                              Icon::kExclamation, "Error");
    // This notice names the cause; DeleteBtrieveTable adds its general one after it.
    return false;
  }
  CopyFile(pattern, index_file);
  return true;
}

bool BtrieveDropTable(Services& services, const Path& directory, std::string_view table) {
  db::DataDictionary dictionary;
  return ProvideIndexFile(services, directory) &&
         db::DDLOpenDataDictionary(services.engine, directory, dictionary) == 0 &&
         db::DDLDropTable(dictionary, table) == 0 && db::DDLCloseDataDictionary(dictionary) == 0;
}

}  // namespace

bool DeleteBtrieveTable(Services& services, db::Database& database, const Path& file,
                        std::string_view table) {
  // The listing is tested first, so for an unlisted table no index file is copied.
  if (!database.HasTable(table) || BtrieveDropTable(services, file.Parent(), table)) return true;
  services.user.ShowMessage("Unable to delete btrieve table.", Icon::kExclamation);
  return false;
}

}  // namespace qv
