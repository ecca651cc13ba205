// Which records reach which destination: conditions, the record scope and relations.

#include "main/engine/index_inf.h"
#include "main/engine/table_filter.h"
#include "main/engine/tests/run_fixture.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

struct SelectionTest : testing::Test, RunFixture {
  void Select(const TableRow& table, std::string condition) {
    ChangeTable(table, [&](TableRow& row) { row.condition_id = condition; });
  }
  void Restrict(RelationRow relation, std::string condition) {
    relation.condition_id = std::move(condition);
    TestRows(library).tblRelationships.Save(relation);
  }
  // Terms are numbered 1, 2, 3 in the order they are listed and share one new condition id.
  // Whatever the caller put in setup_id, condition_id or condition_order is overwritten, so the
  // order of the list is the order of evaluation.
  std::string AddRule(std::vector<ConditionRow> terms) {
    const std::string id = library.NewConditionId();
    for (int order = 0; ConditionRow & term : terms) {
      term.setup_id = setup.id();
      term.condition_id = id;
      term.condition_order = ++order;
      TestRows(library).tblConditions.Add(term);
    }
    return id;
  }
  // ElementsAre wants exactly one message, so what earlier runs showed has to be cleared before
  // this one starts.
  void ExpectRefusal(std::string_view message) {
    user.shown.clear();
    EXPECT_FALSE(Go());
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(message)));
  }
};

TEST(Selection, EachSelectedRecordArrivesOnceFromATextFileOrATable) {
  // from_row counts the records that pass the condition, and to_row is how many to take from
  // there, not the last row; zero sets no bound. So >= 9 from row 3 leaves 9, 10, 11 and starts at
  // 11, while <> 9 with 2 and 1 leaves 8, 10, 11 and takes only 10. The rows with < 10 also show
  // that numbers are compared as numbers, since as text 8 would sort after 10.
  const struct {
    const char* comparison;
    const char* literal;
    int from_row, to_row;
    const char* arrives;
  } kCases[] = {
      {"", "", 0, 0, "8 9 10 11"}, {"=", "8", 0, 0, "8"},   {"=", "11", 0, 0, "11"},
      {"<", "10", 0, 0, "8 9"},    {">", "11", 0, 0, ""},   {"", "", 2, 2, "9 10"},
      {"", "", 4, 9, "11"},        {"", "", 5, 0, ""},      {"", "", 0, 1, "8"},
      {"<>", "9", 2, 1, "10"},     {">=", "9", 3, 0, "11"},
  };
  // Each kind gets a fixture of its own, while the cases within a kind overwrite the same
  // destination one after the other.
  for (const std::string_view kind : {"table", "names line", "bare lines"}) {
    RunFixture f;
    const Fields fields = {Long("N")};
    const TableRow source = kind == "table" ? f.TableSource("S", fields, {"8", "9", "10", "11"})
                                            : f.TextSource(fields, "8\r\n9\r\n10\r\n11\r\n");
    if (kind == "bare lines") {
      // The rewritten file has no line of names, single line feeds and no line break after its
      // last record, which must still arrive.
      f.home.Write("in.txt", "8\n9\n10\n11");
      f.ChangeTable(source, [](TableRow& row) { row.first_row_fields = false; });
    }
    f.Connect(source, f.TableDestination("D", fields), "O");
    for (const auto& c : kCases) {
      const std::string rule =
          *c.comparison ? f.setup.AddCondition(source, "N", c.comparison, c.literal) : "";
      f.ChangeTable(source, [&](TableRow& row) { row.condition_id = rule; });
      f.setup.ChangeHeader([&](SetupRow& h) { h.from_row = c.from_row, h.to_row = c.to_row; });
      // An overwrite that selects no record has nothing to put in place of what is there.
      const std::string before = Join(f.Records("D"), " ");
      EXPECT_TRUE(f.Go());
      // An empty expectation stands for no selected record. The case > 11 follows < 10, so 8 9
      // must still be in D after it, and the run must still succeed.
      EXPECT_EQ(Join(f.Records("D"), " "), *c.arrives ? c.arrives : before)
          << kind << c.comparison << c.literal;
    }
  }
}

TEST_F(SelectionTest, TermsCompareByTypeAndCaseAndGroupByParentheses) {
  const Fields fields = {Text("Name"), Typed("Day", db::FieldType::kDate), Long("A"), Long("B")};
  const TableRow source = TextSource(fields,
                                     "smith,2001-01-01,9,10\nSMITH ,1999-12-31,9,10\n"
                                     "SMITH,1999-12-31,10,9\nJones,2001-01-01,9,10\n");
  Connect(source, TextDestination({fields[0], fields[2]}), "O");
  const ConditionRow smith = {
      .field_order = 1, .comparison = "=", .field_value = "\"Smith\"", .literal = true};
  // This reads Name = "Smith" And (Day > 2/1/2000 Or A < B); the last term is no literal, so its 4
  // names the fourth field. The first record passes by its day and the second by 9 < 10, which
  // would fail as text. The third fails both, as 10 is not below 9. Jones shows that the
  // parentheses count: without them, 9 < 10 alone would let that record through.
  Select(source, AddRule({smith,
                          {.conjunction = "And",
                           .left_paren = "(",
                           .field_order = 2,
                           .comparison = ">",
                           .field_value = "2/1/2000",
                           .literal = true},
                          {.conjunction = "Or",
                           .right_paren = ")",
                           .field_order = 3,
                           .comparison = "<",
                           .field_value = "4"}}));
  ASSERT_TRUE(Go());
  EXPECT_EQ(home.Read("out.txt"), "smith,9\r\nSMITH,9\r\n");

  // With case respected, neither smith nor SMITH equals Smith. The run counts as successful
  // although it finds nothing, and says so in one message.
  ConditionRow exact = smith;
  exact.case_sensitive = true;
  Select(source, AddRule({exact}));
  EXPECT_TRUE(Go());
  EXPECT_THAT(user.shown, ElementsAre(StartsWith("Sorry, no records were found after source")));

  // Two parentheses open and only one closes, so the rule cannot be evaluated and the run is
  // refused instead of selecting nothing.
  exact.left_paren = "((";
  exact.right_paren = ")";
  Select(source, AddRule({exact}));
  ExpectRefusal("Parser/Evaluator error #2  (40503)\rProcedure: Awk1");
}

TEST_F(SelectionTest, AFilterOutsideARunKnowsFieldsThatAreNotSavedYet) {
  const TableRow file = TextTable(home.Write("new.txt", "A,B\n9,x\n10,y\n"));
  const auto table = tables.OpenForReading(
      TableDescription(file), {{.Name = "A", .Type = db::FieldType::kLong}, {.Name = "B"}});
  // The term has no field_order to go by; temp_field_name ties it to column A of the open table.
  const std::string rule = AddRule({{.comparison = ">",
                                     .field_value = "9",
                                     .literal = true,
                                     .temp_field = "Amount",
                                     .temp_field_name = "A"}});
  TableFilter filter(library, setup.id(), rule, *table);
  table->SetFilter(&filter);
  // The first move already passes over 9,x, because 9 is not greater than 9, and stops at 10,y.
  // Compared as text, 10 would come before 9 and no record would be found.
  ASSERT_TRUE(table->dvMoveFirst());
  EXPECT_EQ(table->dvFv(1), "y");
  EXPECT_FALSE(table->dvMoveNext());
}

TEST_F(SelectionTest, AMergeEditsWhatItFindsByTheWholeKeyAndAddsTheRest) {
  const Fields fields = {Long("Id"), Text("Code", 3), Text("Name"), Text("City")};
  const TableRow source = TextSource({Text("Id"), Text("Code"), fields[2], fields[3]},
                                     "123456,ab,New,Rome\n123456,cd,Other,Oslo\n"
                                     "123456,cd,Again,Bern\n7,AB,Seven,Pisa\n");
  // Both key fields decide, and case does not: 7,AB finds 7|ab and rewrites its code, whereas
  // 123456,cd does not find 123456|ab and is added. The third line then finds the record that the
  // second line has just added, so a merge must see its own additions.
  Connect(source, TableDestination("D", fields, {"7|ab|x|~", "123456|ab|Old|Kiel"}, "Id;Code"), "U",
          {{"Id", "Id"}, {"Code", "Code"}});
  // City is filled only where the destination has none. Kiel stays instead of Rome, Oslo stays
  // when Bern arrives, and the empty city of record 7 becomes Pisa.
  setup.Format(source, "City", [](FieldRow& row) { row.condition_id = "{IFBLANK}"; });
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), testing::UnorderedElementsAre("7|AB|Seven|Pisa", "123456|ab|New|Kiel",
                                                          "123456|cd|Again|Oslo"));
}

TEST_F(SelectionTest, AConditionOnTheDestinationSeesTheRecordThatIsMergedInto) {
  const Fields fields = {Long("Id"), Long("Version")};
  const TableRow source = TextSource(fields, "1,4\n2,6\n3,1\n");
  const TableRow stock = TableDestination("D", fields, {"1|5", "2|5"}, "Id");
  // With destn_field2 the value 2 means the second field of the destination, so a record is merged
  // only if its version is higher than the stored one. 4 against 5 leaves 1|5 alone, and 6 against
  // 5 replaces 2|5. Id 3 has no stored record to compare with and is added all the same.
  Restrict(
      Connect(source, stock, "U", {{"Id", "Id"}}),
      AddRule({{.field_order = 2, .comparison = ">", .field_value = "2", .destn_field2 = true}}));
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|5", "2|6", "3|1"));
}

TEST_F(SelectionTest, ALookUpNeverLeavesAnEarlierRecordsValues) {
  const TableRow source = TextSource({Long("Id"), Text("Code")}, "1,a\n2,zz\n3,b\n4,a\n");
  const TableRow names =
      TableSource("Names", {Text("Key"), Text("Name")}, {"a|Ann", "b|Bob"}, "Key");
  const TableRow target = TableDestination("D", {Long("Id"), Text("Name")});
  Connect(source, target);
  setup.LinkSameNames(names, target);
  // Record 2 has a code that Names lacks, and record 4 has a known code but fails Id < 4. Both
  // must give a null name, not the Ann or Bob that the record before them looked up.
  Restrict(setup.Relate(source, names, "L", {{"Code", "Key"}}),
           setup.AddCondition(source, "Id", "<", "4"));
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|Ann", "2|~", "3|Bob", "4|~"));
}

TEST_F(SelectionTest, ConditionsSendEachRecordAndFieldItsOwnWay) {
  const Fields fields = {Long("N"), Text("A")};
  const TableRow source = TextSource({fields[0], fields[1], Long("M")}, "1,a,1\n2,b,2\n3,c,3\n");
  // The condition of a relation decides for its own destination only: records 2 and 3 go to D, and
  // record 1 goes to the text file.
  Restrict(Connect(source, TableDestination("D", fields)),
           setup.AddCondition(source, "N", ">", "1"));
  Restrict(Connect(source, TextDestination({Long("M")})),
           setup.AddCondition(source, "N", "=", "1"));
  const std::string only_c = setup.AddCondition(source, "A", "=", "\"c\"");
  // A condition on a field holds back the value and not the record, so record 2 reaches D with a
  // null in A because b is not "c".
  setup.Format(source, "A", [&](FieldRow& row) { row.condition_id = only_c; });
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("2|~", "3|c"));
  EXPECT_EQ(home.Read("out.txt"), "1\r\n");
}

TEST_F(SelectionTest, AMergeIntoTheSourceFormatsItInPlaceAndDeletesNothing) {
  const Fields fields = {Long("Id"), Text("A")};
  const TableRow source = TableSource("S", fields, {"1|a", "2|b"}, "Id");
  // This is a second table entry with its own alias for the same table S, which makes the source
  // its own destination.
  TableRow again = DatabaseTable(home / "data.mdb", "S");
  again.table_alias = "Again";
  Connect(source, setup.AddDestination(again, fields), "U", {{"Id", "Id"}});
  setup.Format(source, "A", [](FieldRow& row) { row.upper_case = true; });
  // Deletion is requested on purpose: were it carried out, the records just changed to upper case
  // would be lost.
  ChangeTable(source, [](TableRow& row) { row.delete_after_update = true; });
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("S"), ElementsAre("1|A", "2|B"));
}

TEST_F(SelectionTest, ARelationThatCannotWorkEndsTheRunBeforeItsFirstRecord) {
  const TableRow source = TextSource({Long("Id")}, "1\n");
  const RelationRow sound =
      Connect(source, TableDestination("D", {Long("Id")}, {}, "Id"), "U", {{"Id", "Id"}});
  // Nine fields stand on both sides, so the two lists agree in length and only their number can be
  // the reason for the refusal.
  const std::string nine = "[1],[1],[1],[1],[1],[1],[1],[1],[1]";
  const std::pair<std::function<void(RelationRow&)>, const char*> kCases[] = {
      {[](RelationRow& r) { r.field_order1 = ""; }, "Linking field/index for look up relation"},
      {[&](RelationRow& r) { r.field_order1 = r.field_order2 = nine; }, "Limit exceeded"},
      {[](RelationRow& r) { r.field_order2 = "[5]"; }, "Field orders are incorrect"},
      {[](RelationRow& r) { r.index_tag = "gone.ndx"; }, "Unable to open index GONE for table D."},
      {[](RelationRow& r) { r.field_order1 = "abc"; }, "Type mismatch error in setting relation"},
      {[](RelationRow& r) { r.update_type = ""; }, "Error: update type not specified"},
      {[](RelationRow& r) { r.table_id1 = "99"; }, "Error - Could not find table id: 99"},
      {[&](RelationRow& r) { r.table_id2 = source.table_id; }, "Update relation specified is not"},
  };
  // Each case damages a fresh copy of the sound relation and saves it over the one before, so one
  // fault at a time is in force.
  for (const auto& [damage, message] : kCases) {
    RelationRow relation = sound;
    damage(relation);
    TestRows(library).tblRelationships.Save(relation);
    ExpectRefusal(message);
  }
  // D is still empty after all the refusals, which proves that no record was transferred before a
  // fault was noticed.
  EXPECT_THAT(Records("D"), IsEmpty());
}

TEST_F(SelectionTest, AnIndexFileIsEnteredOnce) {
  const TableLocation table = {home.path(), "DBASE III;", "cust.dbf"};
  // NAME.NDX differs from the first entry only in case. It is accepted but not entered again, so
  // the numbering ends at ndx2.
  for (const char* index : {"name.ndx", "zip.ndx", "NAME.NDX"}) {
    EXPECT_TRUE(IndexINF(services, table, index));
  }
  EXPECT_EQ(home.Read("cust.inf"), "[DBASE III]\r\nndx1=name\r\nndx2=zip\r\n");
  // A name without an extension is refused, even though an entry of that name is in the file.
  EXPECT_FALSE(IndexINF(services, table, "name"));
}

}  // namespace
}  // namespace qv::test
