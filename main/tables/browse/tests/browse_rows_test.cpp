// The rows behind the browse grid: paging through every kind of table, and writing to one.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "main/tables/browse/browse_rights.h"
#include "main/tables/browse/engine_rows.h"
#include "main/tables/browse/external_rows.h"
#include "main/tables/browse/row_cache.h"
#include "platform/database/errors.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::Pointee;

// Tests the paging and writing of browse rows with text files, a host that supplies records, and
// engine tables. SupplyingHost answers a data request with the record's own number, so a cell
// tells which record was asked for, and it collects the request modes in modes. The BrowseRows
// fixture hands itself to LibraryFixture as that host, and supplied_to leads back to the services
// under test. EvenNumbers and SharedLocks count work done, so that the tests can limit how many
// records are judged or locks taken for a page.
struct SupplyingHost : HostEvents {
  bool HasHost() const override { return true; }
  bool EventTransferDataRequest(const DataRequest& request) override {
    modes += supplied_to->run.gDataRequestMode;
    request.values[0] = request.record;
    supplied_to->SetHostRecordCount(100'000);
    return true;
  }

  Services* supplied_to = nullptr;
  std::string modes;
};

struct EvenNumbers : RecordFilter {
  explicit EvenNumbers(int& judged) : judged(judged) {}
  bool Accepts(const TransferTable& table) override {
    // Counted before the verdict, so refused records count as well.
    ++judged;
    return table.dvFv(0).ToInteger() % 2 == 0;
  }

  int& judged;
};

// Counts the read locks that SQLite takes on any database while it is alive, by standing in for
// the default file system. Each costs a few system calls, which outweigh reading a record.
class SharedLocks {
 public:
  SharedLocks() {
    real_ = sqlite3_vfs_find(nullptr);
    counting_ = *real_;
    counting_.zName = "counting shared locks";
    counting_.xOpen = &Open;
    sqlite3_vfs_register(&counting_, 1);
  }
  ~SharedLocks() {
    // The real one becomes the default again before the counting one, which lies in this object,
    // is removed.
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&counting_);
  }

  int taken() const { return taken_; }
  void Forget() { taken_ = 0; }

 private:
  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    const int result = real_->xOpen(real_, name, file, flags, out_flags);
    if (result != SQLITE_OK || (flags & SQLITE_OPEN_MAIN_DB) == 0) return result;
    // Every database file has the same methods. Logs and journals take no locks.
    real_methods_ = file->pMethods;
    methods_ = *file->pMethods;
    methods_.xLock = &Lock;
    methods_.xShmLock = &LockInLog;
    file->pMethods = &methods_;
    return result;
  }
  static int Lock(sqlite3_file* file, int level) {
    taken_ += level == SQLITE_LOCK_SHARED;
    return real_methods_->xLock(file, level);
  }
  // With a log a reader holds the file's lock throughout, and locks a place in the log instead.
  static int LockInLog(sqlite3_file* file, int offset, int count, int flags) {
    // An unlock carries other flags, so only the taking of a shared lock adds one.
    taken_ += flags == (SQLITE_SHM_LOCK | SQLITE_SHM_SHARED);
    return real_methods_->xShmLock(file, offset, count, flags);
  }

  // Static because SQLite calls plain functions, which have no object to keep this in; so just one
  // SharedLocks may be alive at a time.
  static inline sqlite3_vfs* real_ = nullptr;
  static inline const sqlite3_io_methods* real_methods_ = nullptr;
  static inline sqlite3_io_methods methods_{};
  static inline int taken_ = 0;
  sqlite3_vfs counting_;
};

class BrowseRows : public testing::Test, public SupplyingHost, public LibraryFixture {
 protected:
  // SupplyingHost is listed before LibraryFixture among the bases, so it is already constructed
  // when the fixture receives it.
  BrowseRows() : LibraryFixture(this) { supplied_to = &services; }

  ExternalView TextView(const std::string& content) {
    return {.table = TableDescription(TextTable(home.Write("n.txt", "N,Note\n" + content))),
            .fields = {{"N", "N"}, {"Note", "Note"}}};
  }
  RowCache Open(const ExternalView& view) {
    return RowCache(std::make_unique<ExternalRows>(tables, view));
  }
  static std::string FirstCell(RowCache& rows, int64_t row) {
    rows.Fetch(row, row);
    return rows.Find(row) ? rows.Find(row)->front() : "none";
  }

  OpenTables tables{library};
};

TEST_F(BrowseRows, ATextFileIsCountedAtItsEndAndGoingBackReadsOnePage) {
  for (const bool first_lines_are_long : {true, false}) {
    std::string content;
    for (int n = 1; n <= 4000; ++n) {
      // Either the first 199 lines are long and the rest short, or the reverse, so a row count
      // guessed from the first lines is off in both directions.
      content +=
          fmt::format("{},{}\n", n, std::string((n < 200) == first_lines_are_long ? 90 : 1, 'x'));
    }
    int judged = 0;
    ExternalView view = TextView(content);
    view.make_filter = [&](const TransferTable&) { return std::make_unique<EvenNumbers>(judged); };
    RowCache rows = Open(view);
    // Half of the lines pass, so filling the first page of 64 rows takes 128 of them.
    EXPECT_EQ(judged, 2 * kPageRows);

    // The count is asked for again at each step, because it may change until the end has been
    // read.
    for (int row = 0; row < rows.source().row_count(); ++row) rows.Fetch(row, row);
    EXPECT_EQ(rows.source().row_count(), 2000);
    EXPECT_EQ(FirstCell(rows, 1999), "4000");
    // Row 1000 is on page 15, far from page 31 with row 1999, so the cache has given it up.
    EXPECT_EQ(rows.Find(1000), nullptr);

    judged = 0;
    EXPECT_EQ(FirstCell(rows, 1000), "2002");
    // Going back costs the lines of one page, not the 1920 lines before it.
    EXPECT_LE(judged, 2 * kPageRows);
    EXPECT_EQ(FirstCell(rows, 0), "2");
  }
}

TEST_F(BrowseRows, ALineThatIsTooLongHidesNoOtherAndALongValueIsCut) {
  RowCache rows =
      Open(TextView(std::string(5 << 20, 'x') + "\n2," + std::string(9000, 'y') + "\n"));
  // The overlong line keeps its place as a row with a notice, so the next line is still row 1.
  EXPECT_EQ(rows.source().row_count(), 2);
  EXPECT_THAT(FirstCell(rows, 0), testing::HasSubstr("too long"));
  EXPECT_THAT(rows.Find(1), Pointee(ElementsAre("2", std::string(255, 'y') + "...")));
}

TEST_F(BrowseRows, AHostIsAskedOnlyForTheRowsInView) {
  ExternalView view = TextView("");
  view.table.ManualUpdate = true;
  RowCache rows = Open(view);
  EXPECT_EQ(rows.source().row_count(), 100'000);
  EXPECT_EQ(FirstCell(rows, 99'999), "100000");
  EXPECT_EQ(FirstCell(rows, 100'000), "none");
  // One request per row: 64 for the first page and 32 for the last, page 1562, which begins at row
  // 99,968. Row 100,000 would lie on that page too, so nothing more is asked.
  EXPECT_EQ(modes, std::string(kPageRows + 100'000 % kPageRows, 'B'));
  EXPECT_EQ(services.run.gRecordCount, 0);
  EXPECT_EQ(services.run.gDataRequestMode, "");
}

TEST_F(BrowseRows, AChangeReachesOnlyTheRecordThatTheUserSaw) {
  services.engine.CreateDatabase(home / "data.mdb");
  for (const db::OpenRequest& place :
       {db::OpenRequest{home / "data.mdb"}, db::OpenRequest{home.path(), "DBASE III;"}}) {
    SCOPED_TRACE(place.name);
    const auto database = services.engine.OpenDatabase(place);
    database->CreateTable({"People", {{"NAME", db::FieldType::kText, 5}}});
    EngineRows rows({.open_database = [&] { return database; }, .table = "People"});
    for (int n = 0; n < 100; ++n) rows.Save({.texts = {{0, std::to_string(n)}}});

    // After this the later records move up by one: row 70 holds 71, and row 71 holds 72.
    rows.Delete({70, {"70"}});
    EXPECT_THROW(rows.Delete({70, {"70"}}), Error);
    // The new text would fit, so it is the outdated cell that is refused.
    EXPECT_THROW(rows.Save({SeenRow{70, {"70"}}, {{0, "wrong"}}}), Error);
    // Here the cell is right, but eight characters do not fit into a field of five.
    EXPECT_THROW(rows.Save({SeenRow{70, {"71"}}, {{0, "too long"}}}), RefusedValue);
    rows.Save({SeenRow{71, {"72"}}, {{0, "right"}}});

    const std::vector<ShownRow> page = rows.ReadPage(1);
    EXPECT_EQ(rows.row_count(), 99);
    EXPECT_THAT(std::span(page).subspan(5, 3),
                ElementsAre(ShownRow{"69"}, ShownRow{"71"}, ShownRow{"right"}));
  }
}

TEST_F(BrowseRows, APageOfATableIsReadUnderOneLock) {
  // Set up before the database is created, since only files opened through the replaced file
  // system are counted.
  SharedLocks locks;
  const auto database = services.engine.CreateDatabase(home / "data.mdb");
  database->CreateTable({"People", {{"NAME", db::FieldType::kText, 5}}});
  EngineRows rows({.open_database = [&] { return database; }, .table = "People"});
  for (int n = 1; n <= 4 * kPageRows; ++n) rows.Save({.texts = {{0, std::to_string(n)}}});

  for (const int64_t page : {3, 1, 2, 0}) {
    locks.Forget();
    const std::vector<ShownRow> read = rows.ReadPage(page);
    ASSERT_EQ(read.size(), kPageRows);
    EXPECT_EQ(read.front().front(), std::to_string(page * kPageRows + 1));
    EXPECT_LE(locks.taken(), 2) << "page " << page;
  }
}

TEST_F(BrowseRows, TheDictionaryGivesTheRightsOfItsTablesAndOfThoseLinkedToThem) {
  TestRows(library).tblDictTableExtras.Add(
      {.table_id = "7", .browse_add = true, .browse_delete = true});
  EXPECT_EQ(GetBrowseRights(library, {.table_id = "7", .setup_id = "1"}), "AED");
  EXPECT_EQ(GetBrowseRights(library, {.table_id = "7", .setup_id = "DICT"}), "AD");
  // No options are stored for table 8, so nothing is allowed.
  EXPECT_EQ(GetBrowseRights(library, {.table_id = "8", .setup_id = "DICT"}), "");
  // Table 9 takes the options of table 7, to which it is linked.
  EXPECT_EQ(GetBrowseRights(library, {.table_id = "9", .setup_id = "1", .dict_table_id = "7"}),
            "AD");
}

}  // namespace
}  // namespace qv::test
