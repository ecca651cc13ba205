// A long walk over a table of a SQLite file, whose records are read ahead on a thread.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)

// Well past the first records, which a walk reads by itself.
constexpr int kCount = 3000;

class WalkAheadTest : public testing::Test {
 protected:
  // k from 1 to kCount, and a note that names it.
  Database& Numbers(const OpenRequest& request) {
    Sqlite(file_, fmt::format("pragma journal_mode = wal; create table t (k integer primary key, "
                              "note text); insert into t select value, 'note ' || value "
                              "from generate_series(1, {});",
                              kCount));
    return *(database_ = engine_.OpenDatabase(request));
  }

  // "k=note" of each record that the walk visits.
  static std::vector<std::string> Visit(Table& table, const std::function<void(int64_t)>& at) {
    std::vector<std::string> seen;
    for (table.MoveFirst(); table.HasRecord(); table.MoveNext()) {
      const int64_t k = table.Get("k").integer();
      seen.push_back(fmt::format("{}={}", k, table.Get("note").ToText()));
      at(k);
    }
    return seen;
  }

  static std::vector<std::string> Expected(const std::function<std::string(int)>& note) {
    std::vector<std::string> expected;
    for (int k = 1; k <= kCount; ++k) {
      const std::string text = note(k);
      if (!text.empty()) expected.push_back(fmt::format("{}={}", k, text));
    }
    return expected;
  }

  TempDir folder_;
  const std::string file_ = folder_ / "data.mdb";
  Engine engine_;
  std::shared_ptr<Database> database_;
};

// Whatever the walk's own session changes, committed or not, it meets as the session has it: an
// edit ahead, a record deleted ahead, and one added ahead, which it does not visit.
TEST_F(WalkAheadTest, MeetsWhatItsSessionChangesAheadOfIt) {
  for (const bool commits : {false, true}) {
    SCOPED_TRACE(commits ? "committed" : "pending");
    Numbers({file_});
    {
      const auto walk = database_->OpenTable("t");
      const auto other = database_->OpenTable("t");
      Transaction transaction(engine_);
      const std::vector<std::string> seen = Visit(*walk, [&](int64_t k) {
        if (k != 1000) return;
        ASSERT_TRUE(other->MoveToRow(1499));
        Change(*other, "note", "changed");
        ASSERT_TRUE(other->MoveToRow(1599));
        other->Delete();
        Add(*other, {kCount + 1, "added"});
        if (commits) engine_.CommitTrans(), engine_.BeginTrans();
      });
      transaction.Commit();
      EXPECT_EQ(seen, Expected([](int k) {
                  return k == 1500 ? "changed" : k == 1600 ? "" : fmt::format("note {}", k);
                }));
    }
    database_.reset();
    std::remove(file_.c_str());
  }
}

// Records that its session added and has not committed yet are there for a walk that begins now.
// A move deletes each record behind its walk, and commits every 449.
TEST_F(WalkAheadTest, ReadsWhatItsSessionHasNotCommittedAndMovesEveryRecord) {
  Numbers({file_});
  const auto table = database_->OpenTable("t");
  Transaction transaction(engine_);
  for (int k = kCount + 1; k <= kCount + 1000; ++k) Add(*table, {k, fmt::format("note {}", k)});
  const auto walk = database_->OpenTable("t");
  EXPECT_EQ(Visit(*walk, [](int64_t) {}).size(), kCount + 1000);

  int visited = 0;
  for (walk->MoveFirst(); walk->HasRecord(); walk->MoveNext()) {
    ASSERT_EQ(walk->Get("k"), Value(++visited));
    walk->Delete();
    if (visited % 449 == 0) engine_.CommitTrans(), engine_.BeginTrans();
  }
  transaction.Commit();
  EXPECT_EQ(visited, kCount + 1000);
  EXPECT_EQ(Sqlite(file_, "select count(*) from t"), "0\n");
}

// Between its batches the reading holds no lock, so that the log can be copied back whole while a
// walk that has read ahead waits for its next record.
TEST_F(WalkAheadTest, LetsTheLogBeCopiedBackWhileItWaits) {
  Numbers({file_});
  const auto walk = database_->OpenTable("t");
  for (int k = 1; k < 1000; ++k) ASSERT_TRUE(walk->MoveNext());
  Add(*database_->OpenTable("t"), {kCount + 1, "added"});
  EXPECT_NO_THROW(database_->CopyLogBack());
  EXPECT_EQ(FileSize(file_ + "-wal"), 0);
  EXPECT_EQ(walk->Get("k"), Value(1000));
}

// A file that is locked to its session alone cannot be read by another connection.
TEST_F(WalkAheadTest, WalksAFileOpenedExclusively) {
  Numbers({.name = file_, .exclusive = true});
  const auto walk = database_->OpenTable("t");
  EXPECT_EQ(Visit(*walk, [](int64_t) {}),
            Expected([](int k) { return fmt::format("note {}", k); }));
}

// In a file without a log, a reader and a writer keep each other out: here the writes outgrow the
// cache, and their connection holds the file until it commits.
TEST_F(WalkAheadTest, WritesAnotherTableOfAFileWithoutALogWhileItWalks) {
  Sqlite(file_, fmt::format("create table t (k integer primary key, note text); insert into t "
                            "select value, 'note ' || value from generate_series(1, {});"
                            "create table big (k integer primary key, text text);",
                            kCount));
  database_ = engine_.OpenDatabase({file_});
  const auto walk = database_->OpenTable("t");
  const auto big = database_->OpenTable("big");
  Transaction transaction(engine_);
  EXPECT_EQ(Visit(*walk,
                  [&](int64_t k) {
                    Add(*big, {k, std::string(10000, 'x')});
                  }),
            Expected([](int k) { return fmt::format("note {}", k); }));
  transaction.Commit();
  EXPECT_EQ(Sqlite(file_, "pragma journal_mode; select count(*) from big"),
            fmt::format("delete\n{}\n", kCount));
}

// The records are those of the file that the walk began in, even where another has taken its name.
TEST_F(WalkAheadTest, ReadsTheFileItOpenedWhenAnotherTakesItsPlace) {
  Numbers({file_});
  const auto walk = database_->OpenTable("t");
  const std::string other = folder_ / "other.mdb";
  Sqlite(other,
         "create table t (k integer primary key, note text); insert into t select value, "
         "'other' from generate_series(1, 5000);");
  ASSERT_EQ(std::rename(other.c_str(), file_.c_str()), 0);
  EXPECT_EQ(Visit(*walk, [](int64_t) {}),
            Expected([](int k) { return fmt::format("note {}", k); }));
}

// A page that cannot be read, well ahead of where the walk began, fails the move that reaches it,
// after every record before it, and again when the move is tried again.
TEST_F(WalkAheadTest, AFailureAheadReachesTheMoveThatMeetsIt) {
  Sqlite(file_, fmt::format("pragma page_size = 512; create table t (k integer primary key, "
                            "note text); insert into t select value, printf('note %05d', value) "
                            "from generate_series(1, {});",
                            kCount));
  std::string bytes = folder_.Read("data.mdb");
  constexpr size_t kPage = 512;
  const size_t page = bytes.find("note 02500") / kPage * kPage;
  bytes.replace(page, 8, 8, '\xff');
  folder_.Write("data.mdb", bytes);
  database_ = engine_.OpenDatabase({file_});

  const auto walk = database_->OpenTable("t");
  int64_t last = 0;
  const int failure = ErrorOf([&] {
    for (; walk->HasRecord(); walk->MoveNext()) last = walk->Get("k").integer();
  });
  EXPECT_EQ(failure, kCorrupted);
  EXPECT_GT(last, 2000);
  EXPECT_LT(last, 2500);
  EXPECT_EQ(ErrorOf([&] { walk->MoveNext(); }), kCorrupted);
}

}  // namespace
}  // namespace qv::db
