// A statement that is done with is kept prepared for the next of its text, which must not be able
// to tell it from a new one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/database/sqlite/connection.h"
#include "platform/database/tests/records.h"
#include "platform/system/error.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)

// What a statement answers: its rows as text, or the number and text of its failure.
std::string Answer(Connection& connection, const std::string& text,
                   const std::vector<Value>& parameters = {}) {
  try {
    Statement statement(connection, text, parameters);
    std::string rows;
    while (statement.Step()) {
      for (int column = 0; column < sqlite3_column_count(statement.handle()); ++column) {
        rows += statement.Text(column) + "|";
      }
      rows += "\n";
    }
    return rows;
  } catch (const Error& error) {
    return std::to_string(error.number()) + " " + error.what();
  }
}

// Two connections to one file are given the same statements; one keeps them, the other prepares
// each anew, and both must answer alike.
class KeptStatementsTest : public testing::Test {
 protected:
  KeptStatementsTest() { preparing_.kept()->Close(); }

  void ExpectAsNew(const std::string& text, const std::vector<Value>& parameters = {}) {
    EXPECT_EQ(Answer(keeping_, text, parameters), Answer(preparing_, text, parameters)) << text;
  }

  TempDir folder_;
  const std::string file_ = folder_ / "data.mdb";
  const std::string made_ = Sqlite(file_, "create table t (a); insert into t values (1), (2)");
  Connection keeping_{file_, SQLITE_OPEN_READWRITE};
  Connection preparing_{file_, SQLITE_OPEN_READWRITE};
};

// Another program changes the schema between two statements of the same text.
TEST_F(KeptStatementsTest, AnswersAsANewStatementAfterAChangeOfTheSchema) {
  const char* const kChanges[] = {
      "alter table t add b default 'x'",
      "alter table t rename column a to c",
      "drop table t",
      "create table t (d text, e)",
  };
  for (const char* change : kChanges) {
    ExpectAsNew("select * from t");
    Sqlite(file_, change);
    SCOPED_TRACE(change);
    ExpectAsNew("select * from t");
  }
}

// A change of our own is known at once, also to a statement kept from before it.
TEST_F(KeptStatementsTest, AnswersAsANewStatementAfterAChangeOfItsOwn) {
  for (const char* change : {"alter table t add b default 'x'", "drop table t"}) {
    Answer(keeping_, "select * from t");
    keeping_.Run(change);
    Connection fresh(file_, SQLITE_OPEN_READWRITE);
    EXPECT_EQ(Answer(keeping_, "select * from t"), Answer(fresh, "select * from t")) << change;
  }
}

// What was bound to a statement before is not there for the next.
TEST_F(KeptStatementsTest, KeepsNoValueThatWasBound) {
  ExpectAsNew("select ?, ?2 is null", {"bound", 7});
  ExpectAsNew("select ?, ?2 is null");
}

// A statement that was left in the middle of its rows holds no lock once it is done with, even in a
// file without a write-ahead log, where a reader keeps every writer out.
TEST_F(KeptStatementsTest, HoldsNoLockOnceDoneWith) {
  Sqlite(file_, "pragma journal_mode = delete");
  {
    Statement walk(keeping_, "select a from t");
    ASSERT_TRUE(walk.Step());
  }
  EXPECT_EQ(Sqlite(file_, "insert into t values (3); select count(*) from t"), "3\n");
  ExpectAsNew("select a from t");
}

}  // namespace
}  // namespace qv::db
