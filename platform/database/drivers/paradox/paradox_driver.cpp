#include "platform/database/drivers/paradox/paradox_driver.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/directory_database.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/paradox/blob_file.h"
#include "platform/database/drivers/paradox/paradox_store.h"
#include "platform/database/drivers/paradox/primary_index.h"
#include "platform/database/drivers/paradox/table_design.h"
#include "platform/database/drivers/paradox/table_header.h"
#include "platform/system/file.h"
#include "platform/system/path.h"

namespace qv::db {
namespace paradox {
namespace {

class Format final : public TableFormat {
 public:
  explicit Format(Version version) : version_(version) {}

  std::string_view extension() const override { return "DB"; }

  std::shared_ptr<TableStore> Open(const std::string& file) const override {
    return std::make_shared<ParadoxStore>(file);
  }

  void Create(const std::string& file, const TableDef& def,
              const std::string& /*destination*/) const override {
    const TableHeader header = DesignTable(def, version_);
    ReplaceFile(file, EmptyTableFile(header, Path(file).FileName()));
    if (header.has_blobs()) ReplaceFile(Companion(file, "MB"), BlobFile::Empty());
    if (header.key_fields > 0) WritePrimaryIndex(file, header, {});
  }

  std::vector<std::string> Companions(const std::string& file) const override {
    std::vector<std::string> files = SecondaryIndexFiles(file);
    for (const char* extension : {"PX", "MB", "VAL"}) files.push_back(Companion(file, extension));
    return files;
  }

 private:
  Version version_;
};

std::unique_ptr<Database> OpenDirectory(const OpenRequest& request, Version version) {
  return std::make_unique<DirectoryDatabase>(request.name, std::make_shared<Format>(version),
                                             request.read_only);
}

}  // namespace
}  // namespace paradox

std::unique_ptr<Database> OpenParadox3(const OpenRequest& request) {
  return paradox::OpenDirectory(request, paradox::Version::k35);
}

std::unique_ptr<Database> OpenParadox4(const OpenRequest& request) {
  return paradox::OpenDirectory(request, paradox::Version::k4);
}

}  // namespace qv::db
