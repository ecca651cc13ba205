#include "platform/database/drivers/access/access_database.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "platform/database/drivers/access/access_file.h"
#include "platform/database/drivers/file_database.h"
#include "platform/database/errors.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/database/temporary_name.h"
#include "platform/system/confined.h"
#include "platform/system/file.h"

namespace qv::db {
namespace {

constexpr int kExitNoSpace = 100;
constexpr uintmax_t kLeastSeconds = 3;
constexpr uintmax_t kBytesPerSecond = 500'000;
// On a busy machine the clock runs far ahead of the processor time that a process is given.
constexpr int kClockPerProcessorSecond = 30;

bool IsAccessFile(const std::string& file) {
  std::string start(20, '\0');
  File(file, File::Mode::kRead).ReadAt(0, start.data(), start.size());
  return start.substr(4, 15) == "Standard Jet DB" || start.substr(4, 15) == "Standard ACE DB";
}

// What the child says when it ran out of temporary space.
int WorkAsChild(const std::function<void()>& work) {
  try {
    work();
    return EXIT_SUCCESS;
  } catch (const Error& error) {
    if (error.number() == kDiskFull || error.number() == kDiskError) return kExitNoSpace;
    return EXIT_FAILURE;
  }
}

// libmdb trusts its file, and a garbled one makes it crash, loop or hang. So it runs in a process
// of its own, with limits on its time.
void RunApart(const std::string& file, const std::function<void()>& work) {
  const std::chrono::seconds seconds(kLeastSeconds + FileSize(file) / kBytesPerSecond);
  const auto status = RunConfined(
      {.processor = seconds, .clock = seconds * kClockPerProcessorSecond, .memory = std::nullopt},
      [&] { return WorkAsChild(work); });
  if (status == kExitNoSpace) {
    throw Error(kDiskFull, fmt::format("There is no temporary space to read '{}'.", file));
  }
  if (status != EXIT_SUCCESS) throw Corrupted(file);
}

// Shows temporary copies in the engine's own format, which brings seeks and bookmarks with it: one
// of the definitions, and one of each table once it is opened.
class AccessDatabase final : public FileDatabase {
 public:
  explicit AccessDatabase(std::string file) : file_(std::move(file)) {
    definitions_ = Copy([](AccessFile& access, Database& copy) {
      for (const std::string& table : access.TableNames()) copy.CreateTable(access.Describe(table));
    });
  }

  std::vector<std::string> TableNames() override { return definitions_->TableNames(); }
  TableDef Describe(std::string_view table) override { return definitions_->Describe(table); }
  std::optional<DateTime> LastUpdated(std::string_view table) override {
    return definitions_->LastUpdated(table);
  }

  std::unique_ptr<Table> OpenTable(std::string_view table) override {
    const TableDef def = Describe(table);
    std::unique_ptr<Database>& records = tables_[def.name];
    if (!records) {
      records = Copy([&](AccessFile& access, Database& copy) {
        copy.ReplaceTable(def, [&](Table& fresh) { access.CopyRecords(def.name, fresh); });
      });
    }
    return records->OpenTable(def.name);
  }

  void ReplaceTable(const TableDef&, const TableFiller&) override { RefuseWrite(); }
  void DeleteTable(std::string_view) override { RefuseWrite(); }
  void EmptyTable(std::string_view) override { RefuseWrite(); }
  void Sync() override {}

 private:
  void Begin() override {}
  void Commit() override {}
  void Rollback() override {}

  [[noreturn]] void RefuseWrite() const {
    throw Error(kReadOnly,
                fmt::format("Couldn't update; '{}' is an Access file, which is read-only.", file_));
  }

  std::unique_ptr<Database> Copy(
      const std::function<void(AccessFile&, Database& copy)>& fill) const {
    const TemporaryName name;
    RunApart(file_, [&] {
      AccessFile access(file_);
      fill(access, *OpenSqliteDatabase({name.text()}));
    });
    return OpenSqliteDatabase({.name = name.text(), .read_only = true});
  }

  std::string file_;
  std::unique_ptr<Database> definitions_;
  std::map<std::string, std::unique_ptr<Database>> tables_;
};

}  // namespace

// SQLite is asked first: closing any descriptor of a file drops the locks that this process holds.
std::unique_ptr<Database> OpenMdbFile(const OpenRequest& request) {
  try {
    return OpenSqliteDatabase(request);
  } catch (const Error& error) {
    if (error.number() != kCorrupted || !IsAccessFile(Locate(request.name))) throw;
  }
  return std::make_unique<AccessDatabase>(Locate(request.name));
}

}  // namespace qv::db
