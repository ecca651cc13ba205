// The built program reads a text file as it wrote it and as TEXT.INI describes it.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using Fields = std::vector<db::FieldDef>;
using testing::HasSubstr;
using testing::Not;

class TextFiles : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    builder_.library.Open(library());
  }

  static TableRow FixedLength(TableRow table) {
    table.ascii_format = "Fixed Length";
    table.field_delimiter = table.surround_char = "";
    table.first_row_fields = false;
    return table;
  }

  TableRow Text(std::string_view file) { return TextTable(home / file); }

  // Copies the fields of one table to another, which is appended to.
  SetupBuilder AddSetup(std::string name, const TableRow& from, const TableRow& to,
                        const Fields& fields) {
    SetupBuilder setup(builder_.library, std::move(name), "E");
    const TableRow source = setup.AddSource(from, fields);
    const TableRow destination = setup.AddDestination(to, fields);
    setup.LinkSameNames(source, destination);
    setup.Relate(source, destination, "A");
    return setup;
  }

  Finished RunSetup(const std::string& name) { return Start("[HIDE][RUN(" + name + ")][CLOSE]"); }

  LibraryFixture builder_;
};

// The sizes of a database's fields: a date's eight bytes, and none for a memo.
TEST_F(TextFiles, AFixedLengthFileIsWrittenAndReadInTheWidthsThatTextIniGives) {
  const Fields fields = {{"DUE", kDate, 8}, {"CODE", kText, 3}, {"NOTE", kMemo, 0}};
  home.Write("in.txt", "DUE,CODE,NOTE\n2026-01-15,abc,a note of some length\n");
  AddSetup("OUT", Text("in.txt"), FixedLength(Text("fixed.txt")), fields);
  AddSetup("BACK", FixedLength(Text("fixed.txt")), Text("back.txt"), fields);

  const Finished out = RunSetup("OUT");
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string note = "a note of some length";
  EXPECT_EQ(home.Read("fixed.txt"),
            "2026-01-15abc" + note + std::string(64000 - note.size(), ' ') + "\r\n");
  EXPECT_THAT(home.Read("TEXT.INI"),
              HasSubstr("Col1=\"DUE\" Date(yyyy-mm-dd) width 10\r\nCol2=\"CODE\" Char Width "
                        "3\r\nCol3=\"NOTE\" Char Width 64000\r\n"));

  const Finished back = RunSetup("BACK");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(home.Read("back.txt"),
            "\"DUE\",\"CODE\",\"NOTE\"\r\n\"2026-01-15\",\"abc\",\"" + note + "\"\r\n");
}

// A start that another program's setup, or a slip of the hand, put within the field before.
TEST_F(TextFiles, AFieldThatTheNextOneBeginsWithinIsWrittenInTheRoomItHas) {
  home.Write("in.txt", "CODE,SUM,NAME\nabcdef,12.5,Ann\n");
  const Fields fields = {{"CODE", kText, 6}, {"SUM", kDouble, 6}, {"NAME", kText, 5}};
  SetupBuilder setup(builder_.library, "OUT", "E");
  const TableRow source = setup.AddSource(Text("in.txt"), fields);
  const TableRow fixed = setup.AddDestination(FixedLength(Text("fixed.txt")), fields);
  setup.LinkSameNames(source, fixed);
  setup.Relate(source, fixed, "A");
  for (const auto& [name, start] : {std::pair("CODE", 1), {"SUM", 5}, {"NAME", 9}}) {
    FieldRow row = setup.Field(fixed, name);
    row.field_start_pos = start;
    row.decimal = 1;
    TestRows(builder_.library).tblDestnDetail.Save(row);
  }

  const Finished out = RunSetup("OUT");
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(home.Read("fixed.txt"), "abcd12.5Ann  \r\n");
  EXPECT_THAT(home.Read("QV.LOG"),
              HasSubstr("Destn Field:CODE,Original Value:abcdef,New Value:abcd\r"));
}

// Another program wrote the description. Were the column taken at its word, it would be empty in
// every record; were it given some width, that would be a guess.
TEST_F(TextFiles, AColumnThatTextIniGivesNoWidthIsRefused) {
  home.Write("in.txt", "0001abc\r\n0002def\r\n");
  const Fields fields = {{"ID", kText, 4}, {"CODE", kText, 3}};
  AddSetup("IN", FixedLength(Text("in.txt")), Text("out.txt"), fields)
      .ChangeHeader([](SetupRow& setup) { setup.verify_setup = true; });
  for (const std::string width : {"0", "-3"}) {
    SCOPED_TRACE(width);
    home.Write("TEXT.INI",
               "[in.txt]\r\nColNameHeader=False\r\nFormat=FixedLength\r\n"
               "Col1=\"ID\" Char Width 4 Start 1\r\nCol2=\"CODE\" Char Width " +
                   width + " Start 5\r\n");
    const Finished run = RunSetup("IN");
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("TEXT.INI gives column 2 of in.txt (CODE) the width " + width +
                                   ".  A column must be at least 1 character wide."));
    EXPECT_THAT(home.Read("QV.LOG"), Not(HasSubstr("Completed")));
    EXPECT_FALSE(IsFile(home / "out.txt"));
  }
}

}  // namespace
}  // namespace qv::test
