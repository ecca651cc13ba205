/*
 * Connects the three xBase dialects to the generic directory database. Each opener wraps a
 * directory in a DirectoryDatabase with a Format, which opens, creates and lists the files of a
 * table. The dialect matters only when a table is created, because an existing one is opened from
 * its file alone.
 */
#include "platform/database/drivers/xbase/xbase_driver.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/directory_database.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/database/drivers/xbase/dbf_store.h"
#include "platform/database/drivers/xbase/index_catalog.h"
#include "platform/database/drivers/xbase/index_design.h"
#include "platform/database/drivers/xbase/memo_file.h"
#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv::db {
namespace xbase {
namespace {

// A table that is missing or damaged can be replaced all the same.
IndexCatalog CatalogOrNone(const std::string& file) {
  try {
    return DbfStore(file).catalog();
  } catch (const Error&) {
    return {};
  }
}

class Format final : public TableFormat {
 public:
  explicit Format(Dialect dialect) : dialect_(dialect) {}

  std::string_view extension() const override { return "DBF"; }

  std::shared_ptr<TableStore> Open(const std::string& file) const override {
    return std::make_shared<DbfStore>(file);
  }

  // Builds the table under `file`, while the indexes are designed for `destination`, whose present
  // catalog says what to carry over.
  void Create(const std::string& file, const TableDef& def,
              const std::string& destination) const override {
    const DbfLayout layout = DesignLayout(def, dialect_);
    const IndexCatalog catalog =
        DesignIndexes(def.indexes, layout, {file, destination, CatalogOrNone(destination)});
    // The table's header records whether there is a production index, so the indexes have to be
    // designed before it is written.
    ReplaceFile(file, EmptyDbf(layout, std::ranges::any_of(catalog.files, &IndexFile::production)));
    if (layout.has_memos()) {
      ReplaceFile(Companion(file, MemoFile::Extension(dialect_)), MemoFile::Empty(dialect_));
    }
    // The new table has no records, so the row source visits none and each index comes out empty.
    for (const IndexFile& index : catalog.files)
      RebuildIndexFile(index, layout, [](const auto&) {});
    // The catalog is registered last, once the files that it names have been written.
    RegisterCatalog(file, catalog, dialect_);
  }

  std::vector<std::string> Companions(const std::string& file) const override {
    std::vector<std::string> files = CatalogFiles(file);
    // Memo files of all dialects are listed, whichever one this driver creates. dBASE III shares
    // its extension with dBASE IV, so two cover the three.
    for (const Dialect dialect : {Dialect::kDbase4, Dialect::kFoxPro}) {
      files.push_back(Companion(file, MemoFile::Extension(dialect)));
    }
    return files;
  }

 private:
  Dialect dialect_;
};

std::unique_ptr<Database> OpenDirectory(const OpenRequest& request, Dialect dialect) {
  return std::make_unique<DirectoryDatabase>(request.name, std::make_shared<Format>(dialect),
                                             request.read_only);
}

}  // namespace
}  // namespace xbase

std::unique_ptr<Database> OpenDbase3(const OpenRequest& request) {
  return xbase::OpenDirectory(request, xbase::Dialect::kDbase3);
}

std::unique_ptr<Database> OpenDbase4(const OpenRequest& request) {
  return xbase::OpenDirectory(request, xbase::Dialect::kDbase4);
}

std::unique_ptr<Database> OpenFoxPro(const OpenRequest& request) {
  return xbase::OpenDirectory(request, xbase::Dialect::kFoxPro);
}

}  // namespace qv::db
