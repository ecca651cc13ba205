// Opening engine tables, worksheets and what a host supplies.

#include "main/tables/opening/open_tables.h"

#include <algorithm>
#include <set>

#include "main/tables/opening/condition_query.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/structures.h"
#include "main/tables/tests/tables_fixture.h"
#include "main/tables/worksheets/worksheet_input.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/main/run_stage.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// People holds ids 9, 10 and 11. Two names differ only in case, one has an apostrophe, record 11
// has no Born, and one field name contains a comma, so each condition or sort below has a record
// or name that could trip it.
class SourceTest : public TablesTest {
 protected:
  SourceTest() {
    const db::TableDef def = {"People",
                              {{"Id", kLong}, {"Last, First", kText, 20}, {"Born", kDate}},
                              {{"PrimaryKey", {{"Id"}}, true, true}}};
    row = setup.AddSource(MakeTable(def, {{9, "smith", *ParseDate("1999-12-31")},
                                          {10, "O'Hara", *ParseDate("2026-01-01")},
                                          {11, "SMITH"}}),
                          def.fields);
  }

  // Stores the terms under a new condition id, so terms saved by an earlier call no longer belong
  // to the row. The vector is taken by value because each term is stamped with the setup, the
  // condition and its order, counted from 1; the caller's terms stay as they were and can be
  // changed and selected again.
  void Select(std::vector<ConditionRow> terms) {
    row.condition_id = library.NewConditionId();
    TestRows(library).tblTables.Save(row);
    for (int order = 0; ConditionRow & term : terms) {
      term.setup_id = setup.id();
      term.condition_id = row.condition_id;
      term.condition_order = ++order;
      TestRows(library).tblConditions.Add(term);
    }
  }

  // Closes everything first, since a table that is still open would be handed back and narrowed
  // again instead of being opened afresh. The ids come in the order of the query, which lets a
  // test check the sort as well as the selection.
  std::vector<int> QueriedIds() {
    tables.dvCloseFiles();
    std::vector<int> ids;
    for (const Record& record : ReadAll(Open(row, OpenAs::kSourceQuery))) {
      ids.push_back(record[0].ToInteger());
    }
    return ids;
  }

  TableRow row;
};

// Fields are counted from 1 here: 1 is Id, 2 is the name and 3 is Born. Records and dvFv count
// from 0.
ConditionRow Term(int field, std::string comparison, std::string literal) {
  return {.field_order = field, .comparison = comparison, .field_value = literal, .literal = true};
}

TEST_F(SourceTest, SelectsByTheFieldsType) {
  ConditionRow exact = Term(2, "=", "\"smith\"");
  exact.case_sensitive = true;
  // Text matches without regard to case unless the term asks for it, and * is a wildcard. The
  // value with "or" in it must be compared as one piece of text and so finds nothing. The last
  // term is no literal: its "3" names field 3, so Born is compared with itself, which holds for 9
  // and 10 but not for 11, where it is empty.
  const std::pair<ConditionRow, std::vector<int>> cases[] = {
      {Term(1, "<", "10"), {9}},
      {Term(2, "=", "\"Smith\""), {9, 11}},
      {exact, {9}},
      {Term(2, "=", "\"o'h*\""), {10}},
      {Term(2, "=", "\"x\" or \"a\"=\"a\""), {}},
      {Term(3, ">", "12/31/1999"), {10}},
      {{.field_order = 3, .comparison = "=", .field_value = "3"}, {9, 10}},
  };
  for (const auto& [term, ids] : cases) {
    Select({term});
    EXPECT_EQ(QueriedIds(), ids) << term.field_value;
  }
}

// The terms read (Id = 9 or Id = 10) and name like s*. Only 9 would be found without the brackets
// too, so it is the shown text that proves the grouping. In that text both sides are put in
// capitals, which makes the comparison ignore case.
TEST_F(SourceTest, GroupsTermsAndRefusesADamagedRule) {
  std::vector<ConditionRow> terms = {Term(1, "=", "9"), Term(1, "=", "10"), Term(2, "=", "\"s*\"")};
  terms[0].left_paren = "(";
  terms[1].conjunction = "Or";
  terms[1].right_paren = ")";
  terms[2].conjunction = "And";
  Select(terms);
  EXPECT_THAT(QueriedIds(), ElementsAre(9));
  EXPECT_EQ(ConditionQueryList(library, row).shown,
            "([People].[Id]= 9 or [People].[Id]= 10) and "
            "ucase([People].[Last, First]) Like \"S*\"");

  // A bracket column may hold nothing but brackets, and a comparison nothing but an operator.
  // Anything more has to end in an Error before it becomes part of a query.
  terms[1].right_paren = ") or (1=1)";
  Select(terms);
  EXPECT_THROW(ConditionQueryList(library, row), Error);
  Select({Term(1, "=1 or 1=", "1")});
  EXPECT_THROW(ConditionQueryList(library, row), Error);
}

TEST_F(SourceTest, TakesTheHostsOverridesUntilTheyAreForgotten) {
  Select({Term(1, "=", "9")});
  TransferTable& source = Open(row, OpenAs::kPrimarySource);
  // An empty query is still an override: it lifts the stored Id = 9, so all three records return.
  // The sort puts O'Hara first; smith and SMITH count as equal, so Id DESC places 11 before 9. The
  // comma inside the brackets must not split the field name.
  tables.overrides = {.query = "", .sort = "[Last, First], People.Id DESC", .record_delete = true};
  // The query is applied to the primary source that is already open, so the same object comes back
  // and references to it stay good.
  EXPECT_EQ(&Open(row, OpenAs::kSourceQuery), &source);
  EXPECT_TRUE(source.IsRecordset() && source.description().DeleteAfterUpdate);
  EXPECT_THAT(QueriedIds(), ElementsAre(10, 11, 9));

  tables.overrides = {.query = "Id > 10"};
  EXPECT_THAT(QueriedIds(), ElementsAre(11));
  // Assigning a whole new set of overrides also drops the earlier query. A sort that holds more
  // than field names makes the open fail, with a notice to the user and a null result.
  tables.overrides = {.sort = "Id limit 1"};
  EXPECT_EQ(tables.qvOpenTable(row.table_id, OpenAs::kSourceQuery), nullptr);
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("Unable to open primary source table People in")));

  // The stored condition applies again. An open that does not ask for the query still counts all
  // three records.
  tables.ForgetOverrides();
  EXPECT_THAT(QueriedIds(), ElementsAre(9));
  EXPECT_FALSE(Open(row).description().DeleteAfterUpdate);
  EXPECT_EQ(Open(row).dvRecordCount(), 3);
}

TEST_F(SourceTest, SeeksEditsAndDeletes) {
  TransferTable& table = Open(row);
  table.SetIndex("PrimaryKey");
  // A failed seek leaves no current record, so its fields read as empty.
  EXPECT_FALSE(table.Seek(Record{12}));
  EXPECT_TRUE(table.dvFv(1).IsEmpty());
  ASSERT_TRUE(table.Seek(Record{10}));
  table.BeginEdit();
  EXPECT_FALSE(table.dvfvSet(table.FieldPosition("[last, first]"), "Jones"));
  table.WriteRecord();

  // Id 9 is already in the unique primary key, so the write fails and the record stays in the
  // adding state. Moving to the first record then abandons it, and the delete below hits record 9.
  EXPECT_THROW(AddRecord(table, {9}), Error);
  EXPECT_EQ(table.record_state(), RecordState::kAdding);
  ASSERT_TRUE(table.dvMoveFirst());
  table.DeleteRecord();
  // After a delete the next move goes to the record that followed the deleted one, here 10, whose
  // name was changed above.
  ASSERT_TRUE(table.dvMoveNext());
  EXPECT_EQ(table.dvFv(1), Value("Jones"));
  EXPECT_EQ(Stored(row).size(), 2);
}

TEST_F(SourceTest, SaysWhyATableDoesNotOpen) {
  // Each entry redirects the same table to a place that cannot be opened: a missing table, an
  // unknown connect string, a missing text database and a missing file. The key and the alias
  // differ in case on purpose.
  const std::pair<TablePromptEntry, std::string> cases[] = {
      {{.TableName = "Gone", .RealName = "Gone"}, "and table Gone\r\rPlease verify"},
      {{.Connect = "Abacus"}, "Connectname 'Abacus' is invalid."},
      {{.Connect = "Text File"}, "Cannot find database"},
      {{.DatabaseName = home / "gone.mdb"}, "gone.mdb\r"},
  };
  for (auto [prompt, message] : cases) {
    prompt.TableAlias = "PEOPLE";
    tables.PromptFor("people") = prompt;
    user.shown.clear();
    EXPECT_EQ(tables.qvOpenTable(row.table_id), nullptr);
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(message)));
  }
  EXPECT_EQ(tables.qvOpenTable("99"), nullptr);
  EXPECT_THAT(user.shown.back(), HasSubstr("Table ID not found: '99'"));
  EXPECT_THAT(tables.tables(), IsEmpty());
  // A missing database is told apart from a missing table: kUnreachable means that the question
  // could not be answered.
  EXPECT_EQ(dvTableexists(tables, {home / "gone.mdb", "", "People"}), Existence::kUnreachable);
}

// Outside a run the open fails and leaves no file behind. In a run the first open makes the
// database and the table, and the second must add to them, so both records are there at the end.
TEST_F(TablesTest, MakesAMissingDestinationOnlyInARun) {
  const TableRow row = setup.AddDestination(DatabaseTable(home / "new.mdb", "Out"), {{"Name"}});
  EXPECT_EQ(tables.qvOpenTable(row.table_id), nullptr);
  EXPECT_FALSE(IsFile(home / "new.mdb"));

  test::RunStage::Of(services).gInTransfer = true;
  for (const char* name : {"first", "second"}) {
    AddRecord(Open(row), {name});
    tables.dvCloseFiles();
  }
  EXPECT_EQ(Stored(row), Records({{"first"}, {"second"}}));
}

// Records for a server go to its table, which only an overwrite empties.
TEST_F(TablesTest, AServerDestinationIsWrittenThereAndEmptiedOnlyByAnOverwrite) {
  const std::string server = home / "server.db";
  // The connection goes through a DSN file that names an SQLite database, which stands in for the
  // server.
  const std::string source =
      home.Write("server.dsn", "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + server);
  const TableRow row = setup.AddDestination(DatabaseTable(source, "Out", "ODBC;"), {{"Name"}});
  // Reads with the sqlite3 program, so the check does not depend on the code that wrote the
  // records.
  const auto stored = [&] { return OutputOf({"sqlite3", server, "select * from Out"}); };
  test::RunStage::Of(services).gInTransfer = true;
  for (const char* name : {"first", "second"}) {
    AddRecord(Open(row), {name});
    tables.dvCloseFiles();
  }
  EXPECT_EQ(stored(), "first\nsecond\n");

  // Copying the structure of a table onto itself with overwrite empties it; the next open then
  // adds to the emptied table.
  ASSERT_TRUE(CopyStructure(tables, row.location(), row.location(), true));
  tables.dvCloseFiles();
  EXPECT_EQ(stored(), "");
  AddRecord(Open(row), {"third"});
  tables.dvCloseFiles();
  EXPECT_EQ(stored(), "third\n");
}

class WorksheetTest : public TablesTest {
 protected:
  // The run stage is set before the open, because a destination is opened for writing only during
  // a run.
  TransferTable& Writer(std::string file, std::string connect = "EXT;EXCEL") {
    test::RunStage::Of(services).gInTransfer = true;
    row = setup.AddDestination(DatabaseTable(home.path(), file, connect),
                               {{"Code", kText, 10}, {"Sum", kDouble, 8}, {"Due", kDate, 8}});
    return Open(row);
  }

  TableRow row;
};

TEST_F(WorksheetTest, KeepsValuesInEveryKindOfFile) {
  // The values are those a worksheet could easily change: digits with leading zeros that must stay
  // text, a letter outside ASCII, an empty number, and dates a century apart.
  const Records records = {{"007", 1234567.891, *ParseDate("2026-12-31")},
                           {"é", Value(), *ParseDate("1926-12-31")}};
  for (const std::string kind : {"EXCEL", "LOTUS", "LOTUS3", "QUATTRO", "SYMPHONY"}) {
    TransferTable& table = Writer(kind + ".wks", "EXT;" + kind);
    table.BeginAdd();
    // The text of 40000 characters is reported as too long, while a date with a time of day passes
    // unaltered. Discarding the record must leave no row behind, as the comparison below expects
    // just the two records.
    EXPECT_EQ(table.dvfvSet(0, std::string(40000, 'x')).value().kind, Alteration::Kind::kTooLong);
    EXPECT_FALSE(table.dvfvSet(2, DateTime::Now()));
    table.DiscardRecord();
    for (const Record& record : records) AddRecord(table, record);
    EXPECT_FALSE(tables.MakeDestinationsDurable());
    table.Close();
    EXPECT_EQ(Stored(row), records) << kind;
  }
}

TEST_F(WorksheetTest, KnowsEachKindByItsConnectString) {
  const std::pair<const char*, wks::FileType> kKinds[] = {
      {"EXT;EXCEL", wks::FileType::kExcel},       {"EXT;LOTUS", wks::FileType::kLotus},
      {"ext;lotus3", wks::FileType::kLotus3},     {"EXT;QUATTRO", wks::FileType::kQuattro},
      {"EXT;SYMPHONY", wks::FileType::kSymphony},
  };
  for (const auto& [connect, type] : kKinds) EXPECT_EQ(WorksheetType(user, connect), type);
  EXPECT_THAT(user.shown, IsEmpty());
  // The name has to match as a whole: LOTUS4 must not pass as LOTUS.
  EXPECT_EQ(WorksheetType(user, "EXT;LOTUS4"), std::nullopt);
  EXPECT_THAT(user.shown, ElementsAre("Unknown ST External file type: EXT;LOTUS4"));

  // Each worksheet kind of the registry is one of the files that can be read and written.
  std::set<wks::FileType> seen;
  for (const db::TableKind& kind : db::TableKinds()) {
    if (!kind.holds_cells) continue;
    const auto type = WorksheetType(user, kind.connect);
    ASSERT_TRUE(type) << kind.connect;
    EXPECT_TRUE(std::ranges::any_of(kKinds, [&](const auto& known) {
      return EqualsNoCase(known.first, kind.connect) && known.second == *type;
    })) << kind.connect;
    seen.insert(*type);
  }
  // Equal counts show that the registry leaves out none of the kinds listed above.
  EXPECT_EQ(seen.size(), std::size(kKinds));
}

TEST_F(WorksheetTest, FailsBeyondTheLastRow) {
  TransferTable& table = Writer("full.wk1", "EXT;LOTUS");
  const auto fill = [&] {
    // 70000 is more than the 65536 rows that a 16-bit row number can tell apart. The add must
    // throw an error that names the file, not wrap round and overwrite earlier rows.
    for (int record = 0; record < 70000; ++record) AddRecord(table, {"x"});
  };
  EXPECT_THAT(fill, testing::ThrowsMessage<Error>(HasSubstr("full.wk1")));
}

TEST_F(WorksheetTest, ReadsTheChosenBlockByName) {
  TransferTable& writer = Writer("a.xls");
  for (const Record& record : Records{{"a", 1}, {}, {"c", 3}}) AddRecord(writer, record);
  writer.Close();

  const Value none;
  // A field that the sheet lacks is not among the table's fields, so that asking for it fails.
  const Records all = {{1, "a"}, {none, none}, {3, "c"}};
  // The sheet has the field names in row 1 and the records in rows 2 to 4, the middle one blank.
  // A1:B2 thus gives one record. A1:A9 is a single column, so the user is told and the whole sheet
  // is read instead. Where records is nullopt, the table must not open. Values come in the order
  // of the fields asked for, sum before code.
  const struct {
    const char* range;
    bool skip_blanks;
    std::optional<Records> records;
    const char* message = nullptr;
  } cases[] = {
      {"*", false, all},
      {"", true, Records{all[0], all[2]}},
      {"A1:B2", false, Records{all[0]}},
      {"A1:A9", false, all, "at least two columns and two rows"},
      {"A0:B2", false, std::nullopt, "Invalid worksheet range specified."},
      {"B2", false, std::nullopt, "Illegal function call (File: "},
      {"X20:Z30", true, std::nullopt, "Range or sheet is empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    row.wks_range = c.range;
    row.wks_skip_blanks = c.skip_blanks;
    user.shown.clear();
    const auto table = tables.OpenForReading(TableDescription(row), {{"sum"}, {"code"}, {"gone"}});
    EXPECT_EQ(table ? std::optional(ReadAll(*table)) : std::nullopt, c.records);
    if (table) {
      EXPECT_THROW(table->FieldPosition("gone"), Error);
    }
    // Exactly one notice is expected where the case has a message, and none otherwise; the check
    // of its text passes on an empty list.
    EXPECT_EQ(user.shown.size(), c.message != nullptr);
    EXPECT_THAT(user.shown, testing::Each(HasSubstr(c.message ? c.message : "")));
  }

  home.Write("a.xls", "no worksheet");
  EXPECT_THAT(dvTabledefsfield(tables, TableDescription(row)), IsEmpty());
  EXPECT_THAT(user.shown.back(), HasSubstr("a.xls)"));
}

// The library keeps a worksheet's place in capitals; a notice names the file as it is on disk.
TEST_F(WorksheetTest, AFaultNamesTheFileAsItIsOnDisk) {
  home.Write("Sums.xls", "no worksheet");
  row = setup.AddSource(DatabaseTable(Upper(home.path()), "SUMS.XLS", "EXT;EXCEL"),
                        {{"Sum", kDouble, 8}});
  EXPECT_THAT(dvTabledefsfield(tables, TableDescription(row)), IsEmpty());
  ASSERT_FALSE(user.shown.empty());
  EXPECT_THAT(user.shown.back(),
              HasSubstr("(File: " + (Path(home.path()) / "Sums.xls").text() + ")"));
}

// The fixture is itself the host. HostEvents comes first among the bases, so it is constructed
// before TablesTest receives the pointer to it.
class HostTableTest : public HostEvents, public TablesTest {
 protected:
  HostTableTest() : TablesTest(this) {}

  bool HasHost() const override { return true; }
  // Each request states the record count anew and fills one value with ten times the record
  // number. Record 2 is left unfilled and must arrive as an empty value.
  bool EventTransferDataRequest(const DataRequest& request) override {
    services.SetHostRecordCount(count);
    if (request.record != 2) request.values[0] = request.record * 10;
    return true;
  }

  int64_t count = 3;
};

TEST_F(HostTableTest, AsksForEachRecordUpToTheHostsCount) {
  // The text file does not exist; manual_update makes the host supply the records instead.
  TableRow row = TextTable(home / "nowhere.txt");
  row.manual_update = true;
  TransferTable& table = Open(setup.AddSource(row, {{"Id", kLong}}), OpenAs::kSourceQuery);
  EXPECT_EQ(ReadAll(table), Records({{10}, {Value()}, {30}}));
  count = 0;
  EXPECT_FALSE(table.dvMoveFirst());
}

}  // namespace
}  // namespace qv::test
