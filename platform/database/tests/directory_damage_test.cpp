// Damaged dBASE, FoxPro and Paradox files give an error that names a file, and nothing worse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/database/tests/table_directory.h"
#include "platform/system/error.h"
#include "tests/support/damage.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::HasSubstr;

// Fills a table of 30 records through one directory driver, then damages its files one at a time.
// ReadWhole holds the rule for reading: either all records are accounted for, or the error has one
// of two numbers and names the folder. Writing to a damaged table is held to less, as it may fail
// with any error number or succeed.
constexpr int kRecords = 30;

class DirectoryDamageTest : public testing::TestWithParam<const char*> {
 protected:
  DirectoryDamageTest() {
    std::vector<Record> records;
    for (int id = 0; id < kRecords; ++id) {
      // The memos grow from 1 to 2,321 characters, so that short and long ones are both met. The
      // day is the same in every record, which leaves the order within BOTH to the ID.
      records.push_back({id, "name", Date("1996-07-04"), true, std::string(1 + id * 80, 'm')});
    }
    tables.Create({"T",
                   {{"ID", FieldType::kDouble},
                    {"NAME", FieldType::kText, 150},
                    {"DAY", FieldType::kDate},
                    {"FLAG", FieldType::kYesNo},
                    {"NOTE", FieldType::kMemo}},
                   {{"BYID", {{"ID"}}, true, true}, {"BOTH", {{"DAY"}, {"ID"}, {"FLAG"}}}}},
                  records);
  }

  void ReadWhole() {
    try {
      const auto table = tables->OpenTable("T");
      int64_t read = 0;
      for (table->MoveFirst(); table->HasRecord(); table->MoveNext(), ++read) {
        // A damaged value is one that reads as null and is named, or else the damage is thrown.
        for (const UnreadValue& value : table->unread()) {
          EXPECT_TRUE(table->Get(value.field).IsNull()) << value.bytes;
        }
      }
      // Damage may turn a live record into a deleted one, so those count too: 29 read and 1
      // deleted still make 30.
      EXPECT_EQ(read + table->DeletedCount(), kRecords);
      // Reading in record order need not touch the indexes, so each is selected once as well.
      for (const IndexDef& index : table->def().indexes) table->SetIndex(index.name);
    } catch (const Error& error) {
      EXPECT_THAT(error.number(), testing::AnyOf(kCorrupted, kUnexpectedFormat)) << error.what();
      EXPECT_THAT(error.what(), HasSubstr(tables.folder.path()));
    }
  }

  TableDirectory tables{GetParam()};
};

TEST_P(DirectoryDamageTest, NeverReadsAShortTableAsWhole) {
  for (const auto& [file, bytes] : tables.Files()) {
    SCOPED_TRACE(file);
    ReadDamaged(tables / file, 40, [this] { ReadWhole(); });
  }
}

TEST_P(DirectoryDamageTest, SurvivesWritingToADamagedTable) {
  for (const auto& [file, bytes] : tables.Files()) {
    for (unsigned seed = 0; seed < 8; ++seed) {
      // Each round gets a directory of its own, as the writes would otherwise pile up on the
      // damage of the round before.
      TableDirectory copy(GetParam());
      for (const auto& [name, whole] : tables.Files()) {
        copy.folder.Write(name, name == file ? Damaged(whole, seed) : whole);
      }
      ErrorOf([&] {
        const auto table = copy->OpenTable("T");
        // Declared after the table, the transaction ends first, while the table is still open.
        Transaction transaction(copy.engine);
        table->Delete();
        // The ids from -20 to -1 cannot clash with the 0 to 29 already there.
        for (int id = -20; id < 0; ++id) Add(*table, {id, "new", Value::Null(), false, "memo"});
        // Even seeds commit and odd ones leave without it, so both ways out meet the damage.
        if (seed % 2 == 0) transaction.Commit();
      });
    }
  }
}

TEST_P(DirectoryDamageTest, NamesTheFileThatWasCutShort) {
  for (const auto& [file, bytes] : tables.Files()) {
    if (file == "T.INF" || file == "T.PX") continue;  // no record depends on them
    tables.folder.Write(file, bytes.substr(0, bytes.size() / 2));
    EXPECT_THAT(ErrorTextOf([&] { tables.Records("T"); }), HasSubstr(file));
    // Put back whole, so that the next round has one damaged file and its name is the one
    // expected.
    tables.folder.Write(file, bytes);
  }
}

// The tests are named by number because the connect strings hold spaces and dots, which a test
// name may not.
INSTANTIATE_TEST_SUITE_P(, DirectoryDamageTest,
                         testing::Values("DBASE III;", "DBASE IV;", "FOXPRO 2.5;", "PARADOX 4.X;"),
                         [](const auto& row) { return std::to_string(row.index); });

}  // namespace
}  // namespace qv::db
