// The write-ahead log is copied back on a thread of its own while the writer goes on committing.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <string>

#include "platform/database/engine.h"
#include "platform/database/tests/records.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)

// Some 3,000 frames of the log in all, so that the thread copies several times during the commits,
// and the writer closes the file while the thread may still be at work.
TEST(CheckpointsTest, EveryCommitIsInTheFileWhileTheLogIsCopiedBack) {
  constexpr int kBatches = 60;
  constexpr int kRecordsPerBatch = 200;
  const TempDir folder;
  {
    Engine engine;
    const auto database = engine.CreateDatabase(folder / "a.mdb");
    database->CreateTable({"T", {{"Id", FieldType::kLong, 4}, {"Text", FieldType::kMemo}}});
    for (int batch = 0; batch < kBatches; ++batch) {
      engine.BeginTrans();
      const auto table = database->OpenTable("T");
      for (int record = 0; record < kRecordsPerBatch; ++record) {
        const int id = batch * kRecordsPerBatch + record;
        Add(*table, {id, fmt::format("{:0>1000}", id)});
      }
      engine.CommitTrans();
    }
  }
  EXPECT_EQ(Sqlite(folder / "a.mdb", "pragma integrity_check; select count(*), sum(Id) from T;"),
            fmt::format("ok\n{}|{}\n", kBatches * kRecordsPerBatch,
                        kBatches * kRecordsPerBatch * (kBatches * kRecordsPerBatch - 1) / 2));
}

}  // namespace
}  // namespace qv::db
