// The built program moves records between text files and worksheets.

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/database/table_kinds.h"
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
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Each test runs in an installation of its own. The setups are stored by the test through
// builder_, and the program, started as a separate process, reads them from the same library file,
// so it is judged only by its status, its error text and the files it leaves.
class Worksheets : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    builder_.library.Open(library());
  }

  TableRow Text(std::string_view file) { return TextTable(home / file); }
  // A worksheet is addressed as a table in a folder: the folder is the database and the file name
  // is the table, which is why tests can use real_name as a path below home.
  TableRow Sheet(std::string file, std::string connect = "EXT;EXCEL") {
    return DatabaseTable(home.path(), std::move(file), std::move(connect));
  }

  // Stores an export that copies the fields of one table to another. A worksheet, which is written
  // whole, is overwritten; a text file is appended to.
  void AddSetup(std::string name, const TableRow& from, const TableRow& to, const Fields& fields,
                std::string update_type = "") {
    SetupBuilder setup(builder_.library, std::move(name), "E");
    const TableRow source = setup.AddSource(from, fields);
    const TableRow destination = setup.AddDestination(to, fields);
    for (const db::FieldDef& field : fields) {
      FieldRow row = setup.Field(destination, field.name);
      // The round trip compares values such as 1234567.890123 and -0.000501 to the last digit, and
      // both need six decimals.
      if (field.type == kDouble) row.decimal = 6;
      TestRows(builder_.library).Detail(destination.side()).Save(row);
    }
    setup.LinkSameNames(source, destination);
    // Tests that leave the type empty get the one that suits the destination. One that must
    // overwrite a table without cells has to pass O itself.
    if (update_type.empty()) update_type = db::KindOf(to.database_connect).holds_cells ? "O" : "A";
    setup.Relate(source, destination, update_type);
  }

  Finished RunSetups(const std::string& names) {
    return Start("[HIDE][RUN(" + names + ")][CLOSE]");
  }

  // Stores one setup and runs it at once. The counter gives S1, S2 and so on, so a test may call
  // this repeatedly without two setups sharing a name, and each call starts the program anew.
  Finished Transfer(const TableRow& from, const TableRow& to, const Fields& fields) {
    const std::string name = "S" + std::to_string(++setups_);
    AddSetup(name, from, to, fields);
    return RunSetups(name);
  }

 private:
  LibraryFixture builder_;
  int setups_ = 0;
};

// Only the status decides. The error text goes to the listener so that a failed expectation shows
// what the program said.
MATCHER(Completed, "") {
  *result_listener << "status " << arg.status << ": " << arg.err;
  return arg.status == 0;
}

// Both halves count: the message with a status of 0, or a failure for another reason, does not
// match.
MATCHER_P(FailedSaying, text, "") {
  *result_listener << "status " << arg.status << ": " << arg.err;
  return arg.status != 0 && Contains(arg.err, text);
}

// The values are those that a careless conversion spoils: zeros in front of a text, a letter
// outside ASCII, a small negative number, and two dates that differ only in their century.
TEST_F(Worksheets, EveryKindKeepsCenturiesDigitsAndZerosThereAndBack) {
  const Fields fields = {{"ZIP", kText, 10}, {"SUM", kDouble, 8}, {"DUE", kDate, 8}};
  const std::string text =
      "\"ZIP\",\"SUM\",\"DUE\"\r\n"
      "\"00501\",1234567.890123,\"2031-07-04\"\r\n"
      "\"Zoë\",-0.000501,\"1931-07-04\"\r\n";
  home.Write("in.txt", text);
  // The files of all five kinds end in .wks, so the extension cannot tell the program which format
  // to use; the connect string names it.
  for (const std::string kind : {"EXCEL", "LOTUS", "LOTUS3", "QUATTRO", "SYMPHONY"}) {
    SCOPED_TRACE(kind);
    const TableRow sheet = Sheet(kind + ".wks", "EXT;" + kind);
    // The old content is not even a worksheet, so the export must replace the file without needing
    // to read it.
    home.Write(sheet.real_name, "what was there before");
    EXPECT_THAT(Transfer(Text("in.txt"), sheet, fields), Completed());
    EXPECT_THAT(Transfer(sheet, Text(kind + ".txt"), fields), Completed());
    EXPECT_EQ(home.Read(kind + ".txt"), text);
  }
  // Row 0 holds the field names, so row 1 is the first record. A second reader confirms the cell
  // types: the code is a text, the sum a number, and the due date a date, where day 48033 is
  // 2031-07-04.
  constexpr char kFirstRecord[] =
      "import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).row(1))";
  EXPECT_EQ(OutputOf({kPython, "-c", kFirstRecord, home / "EXCEL.wks"}),
            "[text:'00501', number:1234567.890123, xldate:48033.0]\n");
}

// What was written before stays, as in a text file, and the log counts it: nothing is wrapped.
TEST_F(Worksheets, ARecordOrAFieldBeyondTheLastRowOrColumnFailsTheRun) {
  // The replacement makes 8192 lines of a single 1. The names take the first of the sheet's 8192
  // rows, so 8191 records fit and the last one fails.
  home.Write("in.txt", "N\n" + ReplaceAll(std::string(8192, '1'), "1", "1\n"));
  EXPECT_THAT(Transfer(Text("in.txt"), Sheet("out.wk1", "EXT;LOTUS"), {{"N", kLong, 4}}),
              AllOf(FailedSaying("it holds 8191 records"), FailedSaying("out.wk1")));
  // The carriage return closes the number, so that a longer one beginning with 8191 does not pass.
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("RECORDS TRANSFERRED:8191\r"));
  EXPECT_EQ(OutputOf({"wks2csv", home / "out.wk1"}),
            "Col1\n\"N\"\n" + ReplaceAll(std::string(8191, '1'), "1", "\"1\"\n") + "\n");

  // With 257 fields, F257 is the first without a column. The text holds names but no records, so
  // the failure can only come from the fields, and no file may be left behind.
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
  // Reading the log also removes it, so each call answers for the run just before it. Otherwise
  // the line from the first run would still be found after the second, which cuts nothing.
  const auto logged = [&] {
    const std::string log = home.Read("QV.LOG");
    RemoveFile(home / "QV.LOG");
    return Contains(log, "String too long");
  };

  // The 300 characters are cut in the Lotus file, stay whole in the Excel file, and are cut again
  // by the width of 255 on the way out to text. Cutting is logged but does not fail the run.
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
  // One start of the program runs all six, with the two files alternating at each stage, so a file
  // name or content kept from the previous setup would show. The order matters too: each FROM
  // reads what a TO wrote, and each BACK what a FROM wrote. The text is appended to, hence one
  // line of names and both records.
  EXPECT_THAT(RunSetups("TOONE,TOTWO,FROMONE,FROMTWO,BACKONE,BACKTWO"), Completed());
  EXPECT_EQ(home.Read("all.txt"), "\"NAME\"\r\n\"one\"\r\n\"two\"\r\n");
}

TEST_F(Worksheets, ASourceThatCannotBeReadFailsTheRunAndSparesTheDestination) {
  const Fields fields = {{"NAME", kText, 10}};
  home.Write("in.txt", "NAME\nAnn\n");
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("out.xls"), fields), Completed());
  // The good workbook serves twice: its first half is the damaged source, and its whole content is
  // what the destination must still hold after each failure.
  const std::string workbook = home.Read("out.xls");

  // The third case holds the same bytes as Rec(0, Words({0x406})) + Rec(1, ""), a sheet that
  // begins and ends without a cell. Its length is given because a plain literal would stop at the
  // first zero.
  const std::pair<std::string, const char*> kCases[] = {
      {workbook.substr(0, workbook.size() / 2), "damaged or incomplete"},
      {"NAME\nAnn\n", "not a worksheet"},
      {std::string("\0\0\2\0\6\4\1\0\0\0", 10), "Range or sheet is empty."},
  };
  for (const auto& [bytes, reason] : kCases) {
    home.Write("in.xls", bytes);
    EXPECT_THAT(Transfer(Sheet("in.xls"), Sheet("out.xls"), fields), FailedSaying(reason));
    // Comparing inside EXPECT_TRUE keeps two binary files out of the message when they differ.
    EXPECT_TRUE(home.Read("out.xls") == workbook);
  }
}

// A dBASE III table of text fields, as another program may write it: nothing stops two fields from
// having the same name.
std::string DbaseTable(const std::vector<std::pair<std::string, int>>& fields,
                       const std::vector<std::string>& records) {
  // Gives the lowest count bytes of the value, lowest first: bytes(97, 2) is 0x61 and 0x00.
  const auto bytes = [](int value, int count) {
    std::string le;
    for (int i = 0; i < count; ++i) le += static_cast<char>((value >> (8 * i)) & 0xFF);
    return le;
  };
  // Every record starts with one byte that marks it as deleted or not, here a blank, so two fields
  // of 4 make records of 9 bytes.
  int record_size = 1;
  std::string descriptors;
  for (const auto& [name, width] : fields) {
    record_size += width;
    // A descriptor takes 32 bytes: 11 for the name, 1 for the type, 4 zeros, 1 for the width and
    // 15 zeros. A name longer than 11 would make the count of padding wrap around.
    descriptors += name + std::string(11 - name.size(), '\0') + "C" + std::string(4, '\0') +
                   static_cast<char>(width) + std::string(15, '\0');
  }
  // The header size counts 32 fixed bytes, 32 for each field and the closing carriage return, so
  // two fields give 97. It must agree with what is written, as readers find the first record by
  // it.
  std::string table = "\x03\x7E\x01\x01" + bytes(static_cast<int>(records.size()), 4) +
                      bytes(33 + 32 * static_cast<int>(fields.size()), 2) + bytes(record_size, 2) +
                      std::string(20, '\0') + descriptors + "\r";
  for (const std::string& record : records) table += " " + record;
  return table + "\x1A";
}

// A field that the setup names must be the table's, and only one of its fields, or it would be
// read as empty, or with another field's values, in every record.
TEST_F(Worksheets, AFieldThatTheSourceLacksOrHasTwiceFailsTheRun) {
  home.Write("in.txt", "NAME,CITY\nAnn,Oslo\n");
  const Fields both = {{"NAME", kText, 10}, {"CITY", kText, 10}};
  // Only NAME is written to the sources, while the setups below ask for CITY as well.
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("in.xls"), {both[0]}), Completed());
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("in.dbf", "DBASE III;"), {both[0]}), Completed());
  for (const TableRow& source : {Sheet("in.dbf", "DBASE III;"), Sheet("in.xls")}) {
    SCOPED_TRACE(source.real_name);
    EXPECT_THAT(Transfer(source, Text(source.real_name + ".txt"), both),
                FailedSaying("Field name 'CITY' not found!"));
    EXPECT_THAT(home.Read("QV.LOG"), Not(HasSubstr("Completed")));
    RemoveFile(home / "QV.LOG");
  }

  // Records are not padded by the helper, so the text must fill the widths exactly: "Ann " and
  // "Lee " for two fields of 4.
  home.Write("twice.dbf", DbaseTable({{"NAME", 4}, {"NAME", 4}}, {"Ann Lee "}));
  // A second reader must accept the handmade table and see both fields, or the failure below might
  // come from a malformed file instead of the repeated name.
  ASSERT_EQ(
      OutputOf({kPython, "-c",
                "import sys, dbfread; print([f.name for f in dbfread.DBF(sys.argv[1]).fields])",
                home / "twice.dbf"}),
      "['NAME', 'NAME']\n");
  EXPECT_THAT(Transfer(Sheet("twice.dbf", "DBASE III;"), Text("twice.txt"), {{"NAME", kText, 4}}),
              FailedSaying("Field name 'NAME' is given to 2 fields of 'twice.dbf'."));
  EXPECT_THAT(home.Read("QV.LOG"), Not(HasSubstr("Completed")));
}

// The destination would otherwise have been emptied before the field was found to be missing.
TEST_F(Worksheets, AFieldThatTheSourceLacksLeavesAnOverwrittenDestinationAsItWas) {
  home.Write("in.txt", "NAME,CITY\nAnn,Oslo\nBob,Rome\n");
  const Fields both = {{"NAME", kText, 10}, {"CITY", kText, 10}};
  const TableRow kept = Sheet("kept.dbf", "DBASE III;");
  ASSERT_THAT(Transfer(Text("in.txt"), kept, both), Completed());
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("in.xls"), {both[0]}), Completed());
  const std::string before = home.Read("kept.dbf");

  // O is passed so that the run would replace the records of kept.dbf, which is the case that
  // could lose them.
  AddSetup("OVER", Sheet("in.xls"), kept, both, "O");
  EXPECT_THAT(RunSetups("OVER"), FailedSaying("Field name 'CITY' not found!"));
  EXPECT_EQ(home.Read("kept.dbf"), before);
  EXPECT_EQ(OutputOf({kPython, "-c", "import sys, dbfread; print(len(dbfread.DBF(sys.argv[1])))",
                      home / "kept.dbf"}),
            "2\n");
}

// Builds one worksheet record: type and length as 16-bit numbers, low byte first, and then the
// data. Rec(1, "") gives the four bytes 1, 0, 0, 0.
std::string Rec(int type, const std::string& data) {
  std::string bytes = {static_cast<char>(type), static_cast<char>(type >> 8),
                       static_cast<char>(data.size()), static_cast<char>(data.size() >> 8)};
  return bytes + data;
}

// Writes each number as 16 bits, low byte first, so Words({0x27E, 10}) equals the head of a record
// of type 0x27E with 10 bytes of data.
std::string Words(std::initializer_list<int> words) {
  std::string bytes;
  for (const int word : words) bytes += {static_cast<char>(word), static_cast<char>(word >> 8)};
  return bytes;
}

// A record whose length was damaged takes the records behind it along, and the records after
// those are read from the wrong place. So many were lost, unnoticed, that the file is refused.
TEST_F(Worksheets, ASheetWithADamagedRecordLengthFailsTheRun) {
  const Fields fields = {{"N", kLong, 4}};
  std::string text = "N\n";
  for (int n = 1; n <= 3000; ++n) text += std::to_string(n) + "\n";
  home.Write("in.txt", text);
  ASSERT_THAT(Transfer(Text("in.txt"), Sheet("good.xls"), fields), Completed());
  std::string xls = home.Read("good.xls");
  const std::string number = Words({0x27E, 10});
  // A record of this type takes 14 bytes, 4 of head and 10 of data. Raising the length to 24 makes
  // it swallow exactly one more like it, after which reading is in step again, so the loss is
  // harder to notice.
  xls.replace(xls.find(number), number.size(), Words({0x27E, 10 + 14}));

  std::string wk1 = Rec(0, Words({0x406})) + Rec(6, Words({0, 0, 0, 10000})) +
                    Rec(0x0F, std::string("\xFF\0\0\0\0'N", 7) + '\0');
  for (int row = 1; row <= 10000; ++row) {
    const double number = row;
    std::string cell = "\x80" + Words({0, row}) + std::string(8, '\0');
    // The number follows the format byte and the words for column and row, which take 5 bytes
    // together. It is copied as it lies in memory, low byte first on the machines that run this.
    std::memcpy(cell.data() + 5, &number, sizeof number);
    wk1 += Rec(0x0E, cell);
  }
  wk1 += Rec(1, "");
  // The three records in front take 6, 12 and 12 bytes and each cell 17, so the 24th cell starts
  // at 421 and its length at 423. A length of 65535 ends at 65960, which is 4 bytes into the
  // 3879th cell, so reading goes on out of step. The 10000 rows keep that end inside the file.
  const size_t cell_24 = 6 + 12 + 12 + 23 * 17;
  wk1.replace(cell_24 + 2, 2, Words({0xFFFF}));

  for (const auto& [file, connect, bytes] :
       {std::tuple("bad.xls", "EXT;EXCEL", xls), std::tuple("bad.wk1", "EXT;LOTUS", wk1)}) {
    home.Write(file, bytes);
    EXPECT_THAT(Transfer(Sheet(file, connect), Text("out.txt"), fields),
                FailedSaying("damaged or incomplete"))
        << file;
    EXPECT_FALSE(IsFile(home / "out.txt"));
  }
}

// Where a shared text breaks into the next record, that record begins with the flags of its
// characters, and some writers leave it with nothing else.
TEST_F(Worksheets, ASharedTextGoesOnAcrossRecordsThatHoldOnlyFlags) {
  const auto shared = [](int row, int index) { return Rec(0xFD, Words({row, 0, 0, index, 0})); };
  // The second text claims 3 characters but only E fits its first record. The next record adds its
  // flags and nothing else, and the last one adds flags and "ly". A reader that took the flags for
  // a character, or stopped at the empty piece, would not get Ely.
  const std::string texts =
      Rec(0xFC, Words({2, 0, 2, 0, 4}) + '\0' + "TOWN" + Words({3}) + '\0' + "E") +
      Rec(0x3C, std::string(1, '\0')) + Rec(0x3C, std::string("\0ly", 3));
  home.Write("in.xls", Rec(0x809, Words({0x600, 0x10})) + texts + shared(0, 0) + shared(1, 1) +
                           Rec(0x0A, ""));
  EXPECT_THAT(Transfer(Sheet("in.xls"), Text("out.txt"), {{"TOWN", kText, 10}}), Completed());
  EXPECT_EQ(home.Read("out.txt"), "\"TOWN\"\r\n\"Ely\"\r\n");
}

// The text that a formula gave follows it, and begins with an alignment as a label does.
TEST_F(Worksheets, TheTextsOfQuattroFormulasForWindowsArrive) {
  const std::string no_number("\0\0\0\0\0\0\xF8\x7F", 8);
  const std::string at_row_1 = Words({0, 1, 0});  // column, page, row and style
  // The formula's number is no number, so the value must come from the 0x33 record, which repeats
  // the same cell position. Its ^ sets the alignment and must not reach the text file.
  home.Write("in.wb2", Rec(0, Words({0x1002})) + Rec(0xCA, std::string(1, '\0')) +
                           Rec(0x0F, Words({0, 0, 0}) + "'TOWN" + '\0') +
                           Rec(0x10, at_row_1 + no_number + std::string(7, '\0')) +
                           Rec(0x33, at_row_1 + "^Ely" + '\0') + Rec(0xCB, "") + Rec(1, ""));
  EXPECT_THAT(Transfer(Sheet("in.wb2", "EXT;QUATTRO"), Text("out.txt"), {{"TOWN", kText, 10}}),
              Completed());
  EXPECT_EQ(home.Read("out.txt"), "\"TOWN\"\r\n\"Ely\"\r\n");
}

TEST_F(Worksheets, ReadsAPageARangeAndANamedRangeOfARealWorkbook) {
  SKIP_WITHOUT_SAMPLES();
  std::filesystem::copy_file(SamplesDir() / "excel/namesdemo.xls", home / "demo.xls");
  TableRow block = Sheet("demo.xls");
  block.wks_page = 2;
  block.wks_range = "c10:d11";
  TableRow named = Sheet("demo.xls");
  named.wks_range_name = "rectangle1";
  // Both sources append to out.txt, so the expected text holds the rows of the block first and
  // those of the named range after them, under one line of names. The fields are called after the
  // columns, C and D.
  for (const TableRow& source : {block, named}) {
    EXPECT_THAT(Transfer(source, Text("out.txt"), {{"C", kLong, 4}, {"D", kLong, 4}}), Completed());
  }
  EXPECT_EQ(home.Read("out.txt"), "\"C\",\"D\"\r\n64,128\r\n1024,2048\r\n4,8\r\n64,128\r\n");
}

}  // namespace
}  // namespace qv::test
