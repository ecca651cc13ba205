// The built program moves records between text files and worksheets.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "main/common/connect.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using Fields = std::vector<db::FieldDef>;
using testing::AllOf;
using testing::HasSubstr;

class Worksheets : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    builder_.library.Open(library());
  }

  TableRow Text(std::string_view file) { return TextTable(home / file); }
  TableRow Sheet(std::string file, std::string connect = "EXT;EXCEL") {
    return DatabaseTable(home.path(), std::move(file), std::move(connect));
  }

  // Stores an export that copies the fields of one table to another. A worksheet, which is written
  // whole, is overwritten; a text file is appended to.
  void AddSetup(std::string name, const TableRow& from, const TableRow& to, const Fields& fields) {
    SetupBuilder setup(builder_.library, std::move(name), "E");
    const TableRow source = setup.AddSource(from, fields);
    const TableRow destination = setup.AddDestination(to, fields);
    for (const db::FieldDef& field : fields) {
      FieldRow row = setup.Field(destination, field.name);
      if (field.type == kDouble) row.decimal = 6;
      builder_.library.Detail(destination.side()).Save(row);
    }
    setup.LinkSameNames(source, destination);
    setup.Relate(source, destination, IsWorksheetConnect(to.database_connect) ? "O" : "A");
  }

  Finished RunSetups(const std::string& names) {
    return Start("[HIDE][RUN(" + names + ")][CLOSE]");
  }

  Finished Transfer(const TableRow& from, const TableRow& to, const Fields& fields) {
    const std::string name = "S" + std::to_string(++setups_);
    AddSetup(name, from, to, fields);
    return RunSetups(name);
  }

 private:
  LibraryFixture builder_;
  int setups_ = 0;
};

MATCHER(Completed, "") {
  *result_listener << "status " << arg.status << ": " << arg.err;
  return arg.status == 0;
}

MATCHER_P(FailedSaying, text, "") {
  *result_listener << "status " << arg.status << ": " << arg.err;
  return arg.status != 0 && Contains(arg.err, text);
}

TEST_F(Worksheets, EveryKindKeepsCenturiesDigitsAndZerosThereAndBack) {
  const Fields fields = {{"ZIP", kText, 10}, {"SUM", kDouble, 8}, {"DUE", kDate, 8}};
  const std::string text =
      "\"ZIP\",\"SUM\",\"DUE\"\r\n"
      "\"00501\",1234567.890123,\"2031-07-04\"\r\n"
      "\"Zoë\",-0.000501,\"1931-07-04\"\r\n";
  home.Write("in.txt", text);
  for (const std::string kind : {"EXCEL", "LOTUS", "LOTUS3", "QUATTRO", "SYMPHONY"}) {
    SCOPED_TRACE(kind);
    const TableRow sheet = Sheet(kind + ".wks", "EXT;" + kind);
    home.Write(sheet.real_name, "what was there before");
    EXPECT_THAT(Transfer(Text("in.txt"), sheet, fields), Completed());
    EXPECT_THAT(Transfer(sheet, Text(kind + ".txt"), fields), Completed());
    EXPECT_EQ(home.Read(kind + ".txt"), text);
  }
  constexpr char kFirstRecord[] =
      "import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).row(1))";
  EXPECT_EQ(OutputOf({kPython, "-c", kFirstRecord, home / "EXCEL.wks"}),
            "[text:'00501', number:1234567.890123, xldate:48033.0]\n");
}

// What was written before stays, as in a text file, and the log counts it: nothing is wrapped.
TEST_F(Worksheets, ARecordOrAFieldBeyondTheLastRowOrColumnFailsTheRun) {
  home.Write("in.txt", "N\n" + ReplaceAll(std::string(8192, '1'), "1", "1\n"));
  EXPECT_THAT(Transfer(Text("in.txt"), Sheet("out.wk1", "EXT;LOTUS"), {{"N", kLong, 4}}),
              AllOf(FailedSaying("it holds 8191 records"), FailedSaying("out.wk1")));
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("RECORDS TRANSFERRED:8191\r"));
  EXPECT_EQ(OutputOf({"wks2csv", home / "out.wk1"}),
            "Col1\n\"N\"\n" + ReplaceAll(std::string(8191, '1'), "1", "\"1\"\n") + "\n");

  Fields fields;
  std::vector<std::string> names;
  for (int column = 1; column <= 257; ++column) {
    names.push_back("F" + std::to_string(column));
    fields.push_back({names.back(), kLong, 4});
  }
  home.Write("wide.txt", Join(names, ",") + "\n");
  EXPECT_THAT(Transfer(Text("wide.txt"), Sheet("wide.xls"), fields),
              AllOf(FailedSaying("AddUserVar() failed."), FailedSaying("F257: it holds 256")));
  EXPECT_FALSE(IsFile(home / "wide.xls"));
}

// Nobody is there to agree to the folder, so none is made.
TEST_F(Worksheets, AWorkbookForAFolderThatIsNotThereAsksForIt) {
  home.Write("in.txt", "N\n1\n");
  EXPECT_THAT(Transfer(Text("in.txt"), DatabaseTable(home / "new", "out.xls", "EXT;EXCEL"),
                       {{"N", kLong, 4}}),
              FailedSaying("Destination directory does not exist.  Shall I create it?"));
  EXPECT_FALSE(IsDirectory(home / "new"));
}

TEST_F(Worksheets, ATextThatIsCutIsLogged) {
  const std::string note(300, 'x');
  home.Write("in.txt", "NOTE\n" + note + "\n");
  const auto logged = [&] {
    const std::string log = home.Read("QV.LOG");
    RemoveFile(home / "QV.LOG");
    return Contains(log, "String too long");
  };

  EXPECT_THAT(Transfer(Text("in.txt"), Sheet("a.wk1", "EXT;LOTUS"), {{"NOTE", kMemo}}),
              Completed());
  EXPECT_TRUE(logged());
  EXPECT_THAT(Transfer(Text("in.txt"), Sheet("b.xls"), {{"NOTE", kMemo}}), Completed());
  EXPECT_FALSE(logged());
  EXPECT_THAT(Transfer(Sheet("b.xls"), Text("out.txt"), {{"NOTE", kText, 255}}), Completed());
  EXPECT_TRUE(logged());
}

TEST_F(Worksheets, EachRunOfABatchReadsItsOwnFile) {
  const Fields fields = {{"NAME", kText, 10}};
  for (const std::string name : {"one", "two"}) {
    home.Write(name + ".txt", "NAME\n" + name + "\n");
    AddSetup("TO" + name, Text(name + ".txt"), Sheet(name + ".xls"), fields);
    AddSetup("FROM" + name, Sheet(name + ".xls"), Sheet(name + "2.xls"), fields);
    AddSetup("BACK" + name, Sheet(name + "2.xls"), Text("all.txt"), fields);
  }
  EXPECT_THAT(RunSetups("TOONE,TOTWO,FROMONE,FROMTWO,BACKONE,BACKTWO"), Completed());
  EXPECT_EQ(home.Read("all.txt"), "\"NAME\"\r\n\"one\"\r\n\"two\"\r\n");
}

TEST_F(Worksheets, ASourceThatCannotBeReadFailsTheRunAndSparesTheDestination) {
  const Fields fields = {{"NAME", kText, 10}};
  home.Write("in.txt", "NAME\nAnn\n");
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("out.xls"), fields), Completed());
  const std::string workbook = home.Read("out.xls");

  const std::pair<std::string, const char*> kCases[] = {
      {workbook.substr(0, workbook.size() / 2), "damaged or incomplete"},
      {"NAME\nAnn\n", "not a worksheet"},
      {std::string("\0\0\2\0\6\4\1\0\0\0", 10), "Range or sheet is empty."},
  };
  for (const auto& [bytes, reason] : kCases) {
    home.Write("in.xls", bytes);
    EXPECT_THAT(Transfer(Sheet("in.xls"), Sheet("out.xls"), fields), FailedSaying(reason));
    EXPECT_TRUE(home.Read("out.xls") == workbook);
  }
}

TEST_F(Worksheets, ReadsAPageARangeAndANamedRangeOfARealWorkbook) {
  SKIP_WITHOUT_SAMPLES();
  std::filesystem::copy_file(SamplesDir() / "excel/namesdemo.xls", home / "demo.xls");
  TableRow block = Sheet("demo.xls");
  block.wks_page = 2;
  block.wks_range = "c10:d11";
  TableRow named = Sheet("demo.xls");
  named.wks_range_name = "rectangle1";
  for (const TableRow& source : {block, named}) {
    EXPECT_THAT(Transfer(source, Text("out.txt"), {{"C", kLong, 4}, {"D", kLong, 4}}), Completed());
  }
  EXPECT_EQ(home.Read("out.txt"), "\"C\",\"D\"\r\n64,128\r\n1024,2048\r\n4,8\r\n64,128\r\n");
}

}  // namespace
}  // namespace qv::test
