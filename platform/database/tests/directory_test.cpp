// What the drivers for directories of tables share: transactions, locks, and life after a kill.

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/database/tests/table_directory.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;
using testing::HasSubstr;

// Runs the same table T through four file formats and checks what reaches the disk when work is
// committed, rolled back, killed or refused. Each test starts with two records and a key on ID,
// writes through the fixture's engine, and then judges the result by a second engine, a reopened
// database or the files themselves. The index file serves as a signal: it is missing after changes
// and returns with Sync, or when a writer puts the table in order. The tests that open a second
// engine on the same folder depend on the locks between them.
struct Format {
  const char* label;
  const char* connect;
  // The file that holds the key BYID of T. Only dBASE III names it after the index, the others
  // after the table.
  const char* index_file;
};

class DirectoryTest : public testing::TestWithParam<Format> {
 protected:
  DirectoryTest() {
    // FILLER stays empty in these tests, but its 250 bytes make each record wide, so that a few
    // hundred of them pass a file size limit.
    tables.Create(
        {"T",
         {{"ID", FieldType::kLong}, {"NOTE", FieldType::kMemo}, {"FILLER", FieldType::kText, 250}},
         {{"BYID", {{"ID"}}, true, true}}},
        {{1, "one"}, {2, "two"}});
  }

  std::unique_ptr<Table> OpenByKey() {
    auto table = tables->OpenTable("T");
    // The name is taken from the definition as the driver gives it back, which need not be the one
    // it was created with.
    table->SetIndex(table->def().indexes.at(0).name);
    return table;
  }

  bool HasIndexFile() { return IsFile(tables / GetParam().index_file); }

  TableDirectory tables{GetParam().connect};
};

TEST_P(DirectoryTest, FollowsAModelThroughRandomChangesAndRollbacks) {
  std::mt19937 random(7);
  // A stack of expected contents, one for each open transaction above the first. The last is what
  // the table should hold now.
  std::vector<std::map<int, std::string>> models = {{{1, "one"}, {2, "two"}}};
  auto writer = OpenByKey();
  const auto reader = OpenByKey();
  const auto pick = [&](int count) { return static_cast<int>(random() % count); };
  for (int step = 0; step < 4000; ++step) {
    auto& model = models.back();
    const int id = pick(400);
    const int other = pick(400);
    // Most notes have up to 90 characters, but each fiftieth step may write up to 5,000, so that
    // memos grow and shrink by a lot.
    const std::string note(1 + pick(step % 50 == 0 ? 5000 : 90),
                           static_cast<char>('a' + step % 26));
    // This also puts the writer on the record that the branches below delete or change.
    ASSERT_EQ(Seek(*writer, {id}), model.contains(id)) << step;
    const int choice = pick(100);
    // With four models there are three transactions open, and no more are begun.
    if (choice < 3 && models.size() < 4) {
      tables.engine.BeginTrans();
      models.push_back(model);
    } else if (choice < 6 && models.size() > 1) {
      const bool commits = pick(3) > 0;
      commits ? tables.engine.CommitTrans() : tables.engine.Rollback();
      // A commit drops the model from before the transaction, and a rollback drops the one made in
      // it. Of {A, B}, a commit leaves B and a rollback leaves A.
      models.erase(models.end() - (commits ? 2 : 1));
    } else if (step % 1500 == 1499) {
      tables->EmptyTable("T");
      model.clear();
    } else if (!model.contains(id)) {
      Add(*writer, {id, model[id] = note});
    } else if (choice < 45) {
      writer->Delete();
      model.erase(id);
    } else if (choice < 70 || model.contains(other)) {
      Change(*writer, "NOTE", model[id] = note);
    } else {
      Change(*writer, "ID", other);
      model[other] = model.extract(id).mapped();
    }
  }
  while (tables.engine.transaction_depth() > 0) tables.engine.CommitTrans();
  tables->Sync();

  std::vector<Record> expected;
  for (const auto& [id, note] : models.back()) expected.push_back({id, note, Value::Null()});
  // The reader was opened before the first change and has to see them all without being opened
  // again.
  reader->MoveFirst();
  EXPECT_EQ(AllRecords(*reader), expected);
  // A second engine shares nothing in memory with the first and so shows what is in the files.
  Engine another;
  const auto reopened = another.OpenDatabase(tables.request);
  EXPECT_EQ(AllRecords(*reopened->OpenRecordset({"select * from t order by id"})), expected);
}

TEST_P(DirectoryTest, WalksOnceWhileKeysChange) {
  Add(*tables.database, "T", {{4}, {3}});
  for (const bool by_index : {true, false}) {
    int visits = 0;
    // A key raised by 10 moves ahead of the walk in the index, where a careless walk would meet it
    // again and again. The limit of nine visits makes that a failed test and not an endless one.
    for (auto walk = by_index ? OpenByKey() : tables->OpenTable("T");
         walk->HasRecord() && visits < 9; walk->MoveNext(), ++visits) {
      Change(*walk, "ID", walk->Get("ID").ToInteger() + 10);
    }
  }
  // Each of the two walks adds 10 once, so 1 becomes 11 and then 21.
  EXPECT_EQ(Walk(*OpenByKey()), "21 22 23 24");
}

TEST_P(DirectoryTest, KeepsWhatWasCommittedBeforeAKill) {
  // Runs in a child process, so that the kill ends the child and not the test. SIGKILL cannot be
  // caught, so no destructor gets to tidy up.
  const auto write_and_die = [this] {
    const auto table = OpenByKey();
    // No transaction is open yet, so this record is committed at once and must outlive the kill.
    Add(*table, {3, "three"});
    tables.engine.BeginTrans();
    Change(*table, "NOTE", "lost");
    // More than the cache holds, so that uncommitted pages reach the files.
    for (int id = 20'000; id > 3; --id) Add(*table, {id, "lost"});
    raise(SIGKILL);
  };
  ASSERT_EXIT(write_and_die(), testing::KilledBySignal(SIGKILL), "");
  EXPECT_FALSE(HasIndexFile());
  // Three records would never fill a megabyte, so this proves that uncommitted ones did reach the
  // file and there is something to undo.
  ASSERT_GT(FileSize(tables / (Contains(GetParam().connect, "PARADOX") ? "T.DB" : "T.DBF")),
            1 << 20);

  const auto left = tables.Files();
  {
    // A reader without the right to write still has to see the committed state, though the files
    // hold more than that.
    Engine engine;
    const auto reader = engine.OpenDatabase(
        {.name = tables.request.name, .connect = tables.request.connect, .read_only = true});
    EXPECT_EQ(Walk(*reader->OpenTable("T"), 1), "one two three");
  }
  EXPECT_TRUE(tables.Files() == left) << "a reader that may not write changed a file";

  // The first that may write puts the table in order, though it writes nothing.
  tables.Reopen();
  EXPECT_EQ(Walk(*OpenByKey(), 1), "one two three");
  EXPECT_TRUE(HasIndexFile());
  EXPECT_EQ(tables.Files().size(), left.size() - 1);  // the journal has gone

  // The table must also take new records after it was put in order.
  Add(*tables.database, "T", {{4, "four"}});
  tables.Reopen();
  EXPECT_EQ(Walk(*OpenByKey(), 1), "one two three four");
}

// Each writer holds a lock on its own staging folder while it lives.
TEST_P(DirectoryTest, RemovesTheStagingFoldersOfKilledWritersButNoOldTable) {
  const std::string table = Contains(GetParam().connect, "PARADOX") ? "T.DB" : "T.DBF";
  tables.folder.Write(".new-Aband0/" + table, "a draft");
  // The .old file may be the only copy of a table, so this folder has to stay although nobody
  // holds a lock on it.
  tables.folder.Write(".new-01dTbl/" + table + ".old", "all that is left of a table");
  tables.folder.Write(".new-InUse0/" + table, "a draft");
  const int in_use = open((tables / ".new-InUse0").c_str(), O_RDONLY | O_DIRECTORY);
  // Such a lock belongs to the open descriptor and not to the process, so the driver meets it here
  // as if another program held it. It has to last until Reopen is done.
  ASSERT_EQ(flock(in_use, LOCK_EX | LOCK_NB), 0);
  tables.Reopen();
  close(in_use);
  EXPECT_THAT(ListDirectories(tables.folder.path()), ElementsAre(".new-01dTbl", ".new-InUse0"));
}

TEST_P(DirectoryTest, RebuildsTheIndexAtSyncAndNotAtEachCommit) {
  TableDirectory source(GetParam().connect);
  const auto table = OpenByKey();
  tables.engine.BeginTrans();
  Add(*table, {3});
  tables.engine.CommitTrans(source.database.get());
  EXPECT_FALSE(HasIndexFile());

  // A directory that is not empty cannot be removed or replaced like a file, so writing the new
  // index under this name must fail.
  const std::string obstacle = tables / GetParam().index_file + ".new";
  std::filesystem::create_directory(obstacle);
  std::filesystem::create_directory(obstacle + "/in the way");
  EXPECT_THAT(ErrorTextOf([&] { tables->Sync(); }), HasSubstr(GetParam().index_file));
  std::filesystem::remove_all(obstacle);
  // The failed attempt must not be taken for a finished one, or this second Sync would leave the
  // table without its index.
  tables->Sync();
  EXPECT_TRUE(HasIndexFile());
}

TEST_P(DirectoryTest, UndoesACommitThatFindsTheDiskFull) {
  const auto table = OpenByKey();
  tables.engine.BeginTrans();
  Change(*table, "NOTE", "lost");
  // The 997 new records take about 250,000 bytes for FILLER alone, well over the limit of 100,000
  // set below.
  for (int id = 3; id < 1000; ++id) Add(*table, {id});
  {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit tight{100'000, before.rlim_max};
    // A write past the limit raises this signal, which would end the process. Ignored, it lets the
    // write fail with an error that the driver can handle.
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    const int error = ErrorOf([&] { tables.engine.CommitTrans(); });
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
    EXPECT_NE(error, 0);
  }
  // The key 3 was among the records of the failed commit. Were one of them left, this would be a
  // duplicate.
  Add(*table, {3, "three"});
  tables->Sync();
  Engine another;
  EXPECT_EQ(Walk(*another.OpenDatabase(tables.request)->OpenTable("T"), 1), "one two three");
}

TEST_P(DirectoryTest, HasOneWriterAtATime) {
  Engine another;
  const auto rival = another.OpenDatabase(tables.request);
  const auto early = rival->OpenTable("T");
  {
    // The lock lasts as long as this table is open, which is why it has a block of its own.
    const auto table = OpenByKey();
    Add(*table, {3});
    EXPECT_EQ(ErrorOf([&] { Add(*rival, "T", {{4}}); }), kLockedByOther);
    EXPECT_EQ(ErrorOf([&] { rival->DeleteTable("T"); }), kLockedByOther);
  }
  // Opened before the other engine wrote, this table is out of date and is refused even though the
  // lock is free. The next line opens the table afresh and succeeds.
  EXPECT_EQ(ErrorOf([&] { Add(*early, {4}); }), kDataChanged);
  Add(*rival, "T", {{4}});
  EXPECT_EQ(Walk(*OpenByKey()), "1 2 3 4");
}

TEST_P(DirectoryTest, TouchesOnlyTheFilesOfTheTable) {
  // It shares its base name with the table but is no part of it.
  tables.folder.Write("T.XLS", "a workbook");
  EXPECT_EQ(ErrorOf([&] { tables.Create({"../T", {{"A"}}}); }), kInvalidName);
  tables->DeleteTable("t");
  EXPECT_THAT(ListFiles(tables.folder.path()), ElementsAre("T.XLS"));
  EXPECT_THAT(ListDirectories(tables.folder.path()), ElementsAre());
}

// Its memos and indexes are no less private than the table.
TEST_P(DirectoryTest, ATableMadeAgainKeepsThePermissionsOfTheOldOne) {
  namespace fs = std::filesystem;
  for (const std::string& name : ListFiles(tables.folder.path())) {
    fs::permissions(tables / name, fs::perms(0640));
  }
  tables->ReplaceTable(tables->Describe("T"), {});
  for (const std::string& name : ListFiles(tables.folder.path())) {
    EXPECT_EQ(fs::status(tables / name).permissions(), fs::perms(0640)) << name;
  }
}

// A value that is lent to a record is written from where it lies, and the files must not tell it
// from a copy: the same bytes, the same refusals.
TEST_P(DirectoryTest, ALentValueIsWrittenAsACopyWouldBe) {
  if (std::string_view(GetParam().label) == "Paradox") {
    GTEST_SKIP() << "A Paradox table checks every text, and so takes a copy of each.";
  }
  const TableDef def = {"L",
                        {{"ID", FieldType::kLong},
                         {"CODE", FieldType::kText, 5},
                         {"NOTE", FieldType::kMemo},
                         {"N", FieldType::kDouble},
                         {"D", FieldType::kDate}},
                        {{"BYID", {{"ID"}}, true, true}}};
  const std::vector<Record> records = {
      {1, "abcde", "memo", 1.25, Date("1996-07-04")},  // a text that fills its field
      {2, "abcdef"},                                   // one that is too long for it
      {3, "\xc3\xa9\xe2\x82\xac"},                     // two characters in five bytes
      {4, "\xe6\x97\xa5"},                             // one that no code page here holds
      {5, ""},                                         //
      {6, Value::Null(), Value::Null()},               //
      {1, "abcde"},                                    // a duplicate key
      {8, 12, 3.5, "7.5"},                             // numbers into a text and from one
  };
  // Writes the same records into a new directory, by Lend or by Set, and returns the error
  // numbers, the texts read back and the bytes of all files, so that the two ways can be compared.
  const auto written = [&](bool lends) {
    TableDirectory tables{GetParam().connect};
    tables.Create(def);
    auto table = tables->OpenTable("L");
    std::string errors;
    for (const Record& record : records) {
      errors += fmt::format("{} ", ErrorOf([&] {
                              table->AddNew();
                              for (int i = 0; i < std::ssize(record); ++i) {
                                lends ? table->Lend(i, record[i]) : table->Set(i, record[i]);
                              }
                              table->Update();
                            }));
    }
    // A value of the record itself may change before it is written.
    table->AddNew();
    table->Set(0, 20);
    table->Set(1, "own");
    // This is a reference into the record being written. Field 1 is changed to "new" before the
    // update, yet field 2 must still get "own".
    const Value& own = table->Get(1);
    lends ? table->Lend(2, own) : table->Set(2, own);
    table->Set(1, "new");
    table->Update();
    // A lent value that has changed before the record is written is checked as it is then.
    Value later = "ok";
    errors += fmt::format("{} ", ErrorOf([&] {
                            table->AddNew();
                            table->Set(0, 21);
                            // The copy is refused here at once, the lent value only at Update,
                            // when it has grown from 2 characters to 13 for a field of 5. Both
                            // give the same error number.
                            lends ? table->Lend(1, later) : table->Set(1, "much too long");
                            later.SetText("much too long");
                            table->Update();
                          }));
    // An edit writes what was lent to it.
    const Value changed = "sum";
    table->MoveFirst();
    table->Edit();
    lends ? table->Lend(1, changed) : table->Set(1, changed);
    table->Update();
    table->MoveFirst();
    errors += Walk(*table, 1);
    // The table is closed and synced first, so that the finished index is among the files
    // compared.
    table.reset();
    tables->Sync();
    return std::pair(errors, tables.Files());
  };
  const auto [lent_errors, lent] = written(true);
  const auto [copied_errors, copied] = written(false);
  EXPECT_EQ(lent_errors, copied_errors);
  // The first eight numbers belong to the records above and the ninth to the value that grew. The
  // second record and the duplicate were refused, so seven texts follow, where "?" stands for the
  // character without a place in the code page.
  EXPECT_EQ(lent_errors, fmt::format("0 {} 0 0 0 0 {} 0 {} sum \xc3\xa9\xe2\x82\xac ? - - 12 new",
                                     kFieldTooSmall, kDuplicateKey, kFieldTooSmall));
  ASSERT_EQ(lent.size(), copied.size());
  for (const auto& [name, bytes] : lent) EXPECT_TRUE(bytes == copied.at(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(, DirectoryTest,
                         testing::Values(Format{"Dbase3", "DBASE III;", "BYID.NDX"},
                                         Format{"Dbase4", "DBASE IV;", "T.MDX"},
                                         Format{"FoxPro", "FOXPRO 2.5;", "T.CDX"},
                                         Format{"Paradox", "PARADOX 4.X;", "T.PX"}),
                         [](const auto& row) { return row.param.label; });

}  // namespace
}  // namespace qv::db
