// The rules behind the Table Structure dialog: reading a table's fields, editing and saving them.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/library/aliases.h"
#include "main/tables/structure/draft.h"
#include "main/tables/structure/saving.h"
#include "main/tables/tests/tables_fixture.h"
#include "platform/system/text.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using enum GridColumn;
using enum StructureRequest::Transfer;
using Texts = std::vector<std::string>;

// The editor's input and its working copy are held here: New, Export and Modify fill the request,
// and Reopen builds the draft from it. A test that changes the request's destination table has to
// call Reopen before the draft shows the change.
class Structure : public TablesTest {
 protected:
  TableChoice At(std::string driver, std::string name, std::string format = "") {
    // A driver without a connect string belongs to the engine's own format, whose tables lie
    // inside one database file. For the others the folder itself is the database, and the name
    // picks a file in it.
    const std::string connect =
        library.tblDrivers.Get({{&DriverRow::driver_name, driver}}).driver_connect;
    return {driver, {connect.empty() ? home / "data.mdb" : home.path(), connect, name}, format};
  }

  TableChoice TextFile(std::string name, std::string_view content, std::string format = "") {
    home.Write(name, content);
    return At("Text File", name, format);
  }

  // A file that every user may see and none may read.
  TableChoice Unreadable(std::string name) {
    // Permission bits on an ordinary file would not hold back root, so the link leads to a Linux
    // kernel file that gives no read access.
    std::filesystem::create_symlink("/proc/sys/vm/drop_caches", home / name);
    return At("Text File", name);
  }

  // As the editor asks for a new setup.
  StructureDraft& New(StructureRequest::Transfer transfer, Side master, TableChoice source,
                      TableChoice destination = {}) {
    // Without a destination driver the request has neither a destination nor a base. With one, the
    // source doubles as the base whose fields the new destination takes over.
    request = {.setup_id = library.NewSetupId(),
               .transfer = transfer,
               .master = master,
               .source = {source, library.NewTableId(), "IN"},
               .first_time = true};
    if (!destination.driver_name.empty()) {
      request.destination = {destination, library.NewTableId(), "OUT"};
      request.base = source;
    }
    return Reopen();
  }

  // An export of a table with a field of many kinds.
  StructureDraft& Export(TableChoice destination) {
    // The tests address these fields by row: 0 is Order #, 1 Customer Name, 2 Customer Notes, 3
    // Weight and 4 Due. Changing their order or sizes shifts the expected numbers below.
    MakeTable({"ORDERS",
               {{"Order #", kLong, 4, db::kAutoIncrement},
                {"Customer Name", kText, 255},
                {"Customer Notes", kMemo},
                {"Weight", kSingle, 4},
                {"Due", kDate, 8}}});
    return New(kExport, Side::kDestination, At("Quorvel Database", "ORDERS"), destination);
  }

  StructureDraft& Modify(const TableRow& table) {
    // The table must already be in the library, since value() throws when no request can be made
    // for it.
    request = RequestToModify(library, table.table_id, "", false).value();
    return Reopen();
  }

  StructureDraft& Reopen() {
    // The old draft is destroyed before the new one opens, so edits that were not saved are lost.
    // When Open throws, the optional still holds the draft that failed.
    draft.emplace(tables, request).Open();
    return *draft;
  }

  // The notice, if there is one.
  std::string Set(int row, GridColumn column, std::string_view text) {
    // An empty result means that the grid accepted the text without a notice.
    return draft->grid.SetCell({row, column}, text).value_or(GridNotice()).text;
  }

  // Gives one string for each grid row with its cells parted by bars. An empty cell leaves nothing
  // before its bar, as in "|255" for a field without a start position.
  Texts Shown(std::vector<GridColumn> columns = {kAlias, kType, kSize}) {
    Texts rows;
    for (int row = 0; row < draft->grid.count(); ++row) {
      Texts cells;
      for (const GridColumn column : columns) cells.push_back(draft->grid.Text({row, column}));
      rows.push_back(Join(cells, "|"));
    }
    return rows;
  }

  // Reads the library and not the draft, so an edit shows up here after qvTableOK and not before.
  // A field without a link ends in a bare ">", and calculated fields are listed too.
  Texts Links(const TableRow& source) {
    Texts links;
    for (const FieldRow& field : library.FieldsOf(source)) {
      links.push_back(field.field_alias + ">" + field.linked_field_alias);
    }
    return links;
  }

  const std::vector<db::FieldDef> abc = {{"A", kText, 5}, {"B", kText, 5}, {"C", kText, 5}};
  StructureRequest request;
  std::optional<StructureDraft> draft;
};

TEST_F(Structure, ANewDestinationHasTheBaseFieldsInItsDriversTerms) {
  // Ten characters is the limit that shapes the dBase names: "Customer Name" is cut to
  // "Customer_N", and "Customer Notes", which would be cut to the same, becomes "Customer2".
  const std::pair<std::string, Texts> cases[] = {
      {"Quorvel Database",
       {"Order #|Counter|4", "Customer Name|Text|255", "Customer Notes|Memo|-",
        "Weight|Number|Single", "Due|Date/Time|8"}},
      {"dBase IV",
       {"Order_NO|Numeric|Long Integer", "Customer_N|Character|254", "Customer2|Memo|-",
        "Weight|Numeric|Single", "Due|Date|8"}},
      {"Paradox 4.x",
       {"Order #|Number|Double", "Customer Name|Alphanumeric|255", "Customer Notes|Memo|-",
        "Weight|Number|Double", "Due|Date|8"}},
      {"Text File",
       {"Order #|Numeric|13", "Customer Name|Text|255", "Customer Notes|Text|255",
        "Weight|Numeric|13", "Due|Date|10"}},
      {"Excel v2.1-5.0",
       {"Order #|Numeric|Double", "Customer Name|Text|255", "Customer Notes|Text|30",
        "Weight|Numeric|Double", "Due|Date|8"}},
  };
  // This makes the ORDERS table once. Each case then swaps the destination and reopens, so the
  // same five base fields are converted afresh and nothing carries over from the driver before.
  Export(At("Quorvel Database", "OUT"));
  for (const auto& [driver, fields] : cases) {
    request.destination.table = At(driver, "OUT");
    Reopen();
    EXPECT_EQ(Shown(), fields) << driver;
  }

  // The request still names the table of the last case, an Excel one, which is why the message
  // speaks of WORKSHEETS. Another case at the end of the list would change the expected text.
  TestRows(library).tblDataTypes.DeleteWhere({});
  EXPECT_THROW(Reopen(), Abandoned);
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("Record is missing. for driver WORKSHEETS")));
}

TEST_F(Structure, CellsAreCheckedByTheDriversRules) {
  // Uniqueness ignores case but not the field itself: "WEIGHT" is refused for row 0 because row 3
  // has that name, yet row 3 may take it. In a text file Weight is 13 wide, so 11 decimals pass
  // and 12 do not.
  const struct {
    std::string driver;
    GridCell cell;
    std::string text;
    std::string notice;
  } cases[] = {
      {"Quorvel Database", {1, kSize}, "256", "Field size must be between 1 and 255."},
      {"Quorvel Database", {3, kSize}, "Huge", "Field size value is invalid."},
      {"Quorvel Database", {3, kSize}, "Byte", ""},
      {"Quorvel Database", {0, kAlias}, "WEIGHT", "Field name must be unique."},
      {"Quorvel Database", {3, kAlias}, "WEIGHT", ""},
      {"dBase III", {1, kSize}, "255", "Field size must be between 1 and 254."},
      {"Paradox 4.x", {1, kSize}, "255", ""},
      {"Paradox 4.x", {1, kSize}, "256", "Field size must be between 1 and 255."},
      {"Text File", {1, kSize}, "999", ""},
      {"Text File", {3, kSize}, "20", "Field size must be between 1 and 19."},
      {"Text File", {3, kDecimals}, "11", ""},
      {"Text File", {3, kDecimals}, "12", "Decimal must be at least two less"},
      {"Text File", {3, kSize}, "3", "Decimal must be at least two less"},
  };
  Export(At("Quorvel Database", "OUT"));
  for (const auto& [driver, cell, text, notice] : cases) {
    request.destination.table = At(driver, "OUT");
    Reopen();
    const std::string given = Set(cell.row, cell.column, text);
    // An expected notice is compared as a prefix, so its later words may vary. An empty one is
    // compared with the whole text, as a prefix of no length would match every notice.
    EXPECT_EQ(notice.empty() ? given : given.substr(0, notice.size()), notice) << driver << text;
  }
}

TEST_F(Structure, NamesAreTypedByTheDriversRules) {
  // The dBase pair marks the border of the length rule: "ABCDE_1234" has ten characters and
  // passes, while "ABCDE_12345" has eleven and is refused.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"Quorvel Database", "Net (=x)", true},
      {"Quorvel Database", "No.", false},
      {"dBase III", "ABCDE_1234", true},
      {"dBase III", "ABCDE_12345", false},
      {"FoxPro 2.5", "A B", false},
      {"Paradox 4.x", "Net (x)", false},
      {"Text File", "a=b", false},
  };
  Export(At("Quorvel Database", "OUT"));
  for (const auto& [driver, name, allowed] : cases) {
    request.destination.table = At(driver, "OUT");
    EXPECT_EQ(Reopen().grid.CanType(kAlias, name), allowed) << driver << name;
  }
}

TEST_F(Structure, TheFieldsOfAFixedLengthDestinationNeverOverlap) {
  Export(At("Text File", "out.txt")).ChangeFormat("Fixed Length");
  Set(0, kSize, "5");
  Set(1, kSize, "20");
  draft->grid.ToggleInclude(2);
  // Due now follows Order # in the file, although its row stays last in the grid.
  Set(4, kOrder, "15");
  // The positions add up in file order: Order # takes 1 to 5, Due 6 to 15, Customer Name 16 to 35,
  // and Weight starts at 36. Customer Notes is left out, so it has no position but keeps its size.
  EXPECT_THAT(Shown({kStartPos, kSize}), ElementsAre("1|5", "16|20", "|255", "36|13", "6|10"));
  // A position that was typed stays put. Widening Order # from 5 to 6 moves Due to 7 and Customer
  // Name to 17, while Weight remains at 50.
  Set(3, kStartPos, "50");
  Set(0, kSize, "6");
  EXPECT_THAT(Shown({kStartPos}), ElementsAre("1", "17", "", "50", "7"));
}

TEST_F(Structure, TheFieldsOfAFixedLengthSourceEndWithItsLine) {
  New(kImport, Side::kSource, TextFile("in.txt", "12345678901234567890\n"));
  draft->ChangeFormat("Fixed Length");
  draft->grid.set_record_length(20);
  // Of the 20 characters 14 are taken here, which leaves 6 for the next field. That field is given
  // all of them when it gets its name, so a size of 10 is refused and no third field can begin.
  Set(0, kSize, "14");
  Set(1, kAlias, "Rest");
  EXPECT_EQ(Set(1, kSize, "10"), "The size of this field may not exceed 6 characters.");
  EXPECT_THAT(Set(2, kAlias, "More"), HasSubstr("All columns have been assigned already."));
  EXPECT_THAT(Shown({kAlias, kStartPos, kSize}), ElementsAre("Field1|1|14", "Rest|15|6"));
}

// Rows that were made for a database give a date its bytes, and a text of no size no width.
TEST_F(Structure, ATextFileIsShownInTheWidthsThatItIsReadIn) {
  TableRow fixed = TextTable(home.Write("in.txt", "2026-01-15abc\n"));
  fixed.ascii_format = "Fixed Length";
  // The stored sizes are 8 for the date and 0 for the text. Shown as text, 2026-01-15 needs 10
  // characters, so CODE starts at 11, and its missing size becomes 255.
  const TableRow source = setup.AddSource(fixed, {{"DUE", kDate, 8}, {"CODE", kText, 0}});
  Modify(source);
  EXPECT_THAT(Shown({kAlias, kSize, kStartPos}), ElementsAre("DUE|10|1", "CODE|255|11"));
}

TEST_F(Structure, NamesFromTheFirstRowAreMadeUsable) {
  New(kImport, Side::kSource, TextFile("in.txt", "No.,Sum,SUM,sum,,[x]\n1,2,3,4,5,6\n"));
  // The type is set before the names are read, to show that taking names from the first row leaves
  // the types alone.
  Set(1, kType, "Numeric");
  draft->ChangeFirstRow(true);
  // Names are compared without regard to case. SUM clashes with Sum and becomes SUM2; sum clashes
  // with both Sum and SUM2 and ends as sum23. The empty name is made from its position, the fifth.
  EXPECT_THAT(Shown({kAlias, kType}), ElementsAre("No_|Text", "Sum|Numeric", "SUM2|Text",
                                                  "sum23|Text", "Field5|Text", "x|Text"));
}

TEST_F(Structure, ATextFileStartsFromItsSectionWhichOnlySavingChanges) {
  const std::string section =
      "[in.txt]\nColNameHeader=True\nFormat=DELIMITED(;)\nSurroundChar='\nImpliedDecimals=2\n"
      "Col1=\"Name\" Char Width 9\nCol2=\"Born\" Date(dd.mm.yyyy) width 10\n";
  // The section has to be on disk before New opens the table, because the fields and the format
  // are taken from it then.
  home.Write("TEXT.INI", section);
  const TableRow& table = New(kImport, Side::kSource, TextFile("in.txt", "a;b\n")).table;
  EXPECT_THAT(Shown(), ElementsAre("NAME|Text|9", "BORN|Date|10"));
  // The date format is kept with dashes and its real delimiter apart: "dd.mm.yyyy" becomes
  // "dd-mm-yyyy" and ".". TableDescription puts the two together again.
  EXPECT_EQ(fmt::format("{} {} {} {} {} {}", table.ascii_format, table.field_delimiter,
                        table.surround_char, table.implied_decimals, table.date_format,
                        table.date_delimiter),
            "CUSTOM DELIMITED ; ' 2 dd-mm-yyyy .");

  draft->ChangeFormat("Tab Delimited");
  // The line holds no tab, so the whole of "a;b" is one field of three characters, and the
  // section's two columns no longer apply to the draft.
  EXPECT_THAT(Shown(), ElementsAre("a;b|Text|3"));
  draft->Discard();
  EXPECT_EQ(home.Read("TEXT.INI"), section);
}

TEST_F(Structure, AFieldKeepsWhatIsItsOwnWhenOthersComeAndGo) {
  const TableRow source = setup.AddSource(TextTable(home.Write("in.txt", "")), abc);
  const TableRow lookup = setup.AddSource(TextTable(home.Write("more.txt", "")), abc);
  const TableRow destination = setup.AddDestination(TextTable(home / "out.txt"), abc);
  // The numbers are field orders across the setup: 3 is C and 1 is A of the source, while 4 is A
  // of the lookup table. Saving has to rewrite them when fields are added or left out.
  setup.AddCalculated(source, "Both()", "[{3}]+[{1}]+[{4}]");
  setup.LinkSameNames(source, destination);
  setup.Format(source, "C", [](FieldRow& field) { field.upper_case = true; });
  setup.AddCondition(source, "A", "=", "gone");
  setup.AddCondition(source, "C", "=", "kept");

  // The file keeps the column, so the field's row stays, left out, for the others to follow.
  Modify(source).grid.Delete({0});
  // The deleted row is still in the grid, so C is at row 2 and the new fields begin at row 3.
  Set(2, kAlias, "Renamed");
  for (const int row : {3, 4}) {
    Set(row, kAlias, fmt::format("New{}", row));
    Set(row, kSize, "7");
  }
  qvTableOK(*draft);

  // C keeps its link to the destination's C under its new name, while A is left out and loses its
  // own.
  EXPECT_THAT(Links(source), ElementsAre("A>", "B>B", "Renamed>C", "New3>", "New4>", "Both()>"));
  EXPECT_FALSE(setup.Field(source, "A").include);
  EXPECT_THAT(Links(lookup), ElementsAre("A>", "B>", "C>"));
  const FieldRow renamed = setup.Field(source, "Renamed");
  EXPECT_TRUE(renamed.upper_case);
  // The term for A turns into an empty text. The other two are looked up by name, because the two
  // added fields shift the numbering of the fields after them.
  EXPECT_EQ(setup.Field(source, "Both()").field_name,
            fmt::format("[{{{}}}]+\"\"+[{{{}}}]", renamed.field_order,
                        setup.Field(lookup, "A").field_order));
  const auto terms = library.tblConditions.All();
  // The condition on A went with its field. The check must stop the test here, as the next line
  // reads the first element.
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_EQ(terms[0].field_order, renamed.field_order);
}

// It is still read, but sends nothing anywhere.
TEST_F(Structure, ASourceFieldThatIsLeftOutLosesItsLink) {
  const TableRow source = setup.AddSource(TextTable(home.Write("in.txt", "")), abc);
  setup.LinkSameNames(source, setup.AddDestination(TextTable(home / "out.txt"), abc));
  Modify(source).grid.Delete({0});
  EXPECT_TRUE(draft->grid.IsShown(kInclude));
  // B is left out by its toggle and A by Delete, and both ways must drop the link.
  draft->grid.ToggleInclude(1);
  qvTableOK(*draft);
  EXPECT_THAT(Links(source), ElementsAre("A>", "B>", "C>C"));
}

TEST_F(Structure, OnlyTheLinksToThisDestinationFollowItsFields) {
  setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  const TableRow source = setup.AddSource(TextTable(home.Write("in.txt", "")), abc);
  const TableRow second = setup.AddSource(TextTable(home.Write("in2.txt", "")), abc);
  const TableRow destination = setup.AddDestination(TextTable(home / "out.txt"), abc);
  setup.LinkSameNames(source, destination);
  // This second pair uses the same field names in another file, so a change that followed links by
  // name alone would show in it.
  setup.LinkSameNames(second, setup.AddDestination(TextTable(home / "out2.txt"), abc));

  Modify(destination).grid.ToggleInclude(2);
  // Two fields cannot have one name even for a moment, so swapping A and B needs a third name in
  // between.
  Set(0, kAlias, "spare");
  Set(1, kAlias, "A");
  Set(0, kAlias, "B");
  qvTableOK(*draft);

  // The links follow the fields and not their names: the field once called A is now B, so the
  // source's A points to B. The field left out takes its link away.
  EXPECT_THAT(Links(source), ElementsAre("A>B", "B>A", "C>"));
  EXPECT_THAT(Links(second), ElementsAre("A>A", "B>B", "C>C"));
  EXPECT_THAT(home.Read("TEXT.INI"), HasSubstr("Col2=\"A\""));
  EXPECT_THAT(home.Read("TEXT.INI"), Not(HasSubstr("Col3")));
}

TEST_F(Structure, ReadingAStoredFileAgainKeepsItsLinks) {
  const TableRow source = setup.AddSource(TextTable(home.Write("in.txt", "New;C;A;B\n")), abc);
  setup.LinkSameNames(source, setup.AddDestination(TextTable(home / "out.txt"), abc));
  Modify(source).ChangeFormat("Custom Delimited");
  // The delimiter is written straight into the draft's table, so the fields are not read by it
  // until RefreshStructure is called.
  draft->table.field_delimiter = ";";
  draft->RefreshStructure();
  qvTableOK(*draft);
  // The file has its columns in another order and one more than was stored. Links are matched by
  // name, so C, A and B keep theirs and New starts without one.
  EXPECT_THAT(Links(source), ElementsAre("New>", "C>C", "A>A", "B>B"));
}

TEST_F(Structure, AQueryOnUnsavedFieldsFollowsThemIntoTheLibrary) {
  New(kImport, Side::kSource, TextFile("in.txt", "1,2,3\n"));
  // The fields have no stored rows yet, so the conditions refer to them by the names they have in
  // the draft. The first compares Field3 with another field, Field2; the second compares Field1
  // with a literal.
  TestRows(library).tblConditions.AddAll({{.setup_id = request.setup_id,
                                           .condition_id = "9",
                                           .condition_order = 1,
                                           .field_value = "Field2",
                                           .temp_field = "Field3"},
                                          {.setup_id = request.setup_id,
                                           .condition_id = "9",
                                           .condition_order = 2,
                                           .field_value = "x",
                                           .literal = true,
                                           .temp_field = "Field1"}});
  draft->SetQuery("9");
  Set(1, kAlias, "Limit");
  Set(2, kAlias, "Amount");
  draft->grid.Delete({0});
  qvTableOK(*draft);

  // The first column stays in the file, left out, so the others are numbered after it.
  const auto terms = library.tblConditions.All();
  ASSERT_EQ(terms.size(), 1u);
  // Saving turns the names into orders: Amount is 3 and Limit is 2. The trailing space stands
  // before an empty temp_field, which shows that the temporary name was cleared. The condition on
  // Field1 left with its field.
  EXPECT_EQ(
      fmt::format("{} {} {}", terms[0].field_order, terms[0].field_value, terms[0].temp_field),
      "3 2 ");
  EXPECT_EQ(library.FindTable(request.source.table_id)->condition_id, "9");
}

TEST_F(Structure, AnImportLeavesADescribedTextDestinationAsItIs) {
  home.Write("TEXT.INI",
             "[out.txt]\nFormat=FIXEDLENGTH\nCol1=\"X\" Char Width 4\nCol2=\"Y\" Char Width 9\n");
  // The source has three columns and the described file two, so fields copied from the source
  // would be noticed. Y starts at 5, right after the four characters of X.
  New(kImport, Side::kSource, TextFile("in.txt", "1,2,3\n"), TextFile("out.txt", ""));
  qvTableOK(*draft);
  Modify(*library.FindTable(request.destination.table_id));
  EXPECT_THAT(Shown({kAlias, kStartPos, kSize}), ElementsAre("X|1|4", "Y|5|9"));
}

TEST_F(Structure, ADictionaryTableIsATemplate) {
  MakeTable({"PEOPLE", abc});
  const TableChoice people = At("Quorvel Database", "PEOPLE");
  request = {.setup_id = "DICT", .transfer = kDictionary, .source = {people, "77", "People"}};
  // Leaving out B and renaming A are the dictionary's to decide, and both must show in the table
  // made from it at the end.
  Reopen().grid.ToggleInclude(1);
  Set(0, kAlias, "First Name");
  Set(0, kSize, "9");  // not the dictionary's to change
  qvTableOK(*draft);

  // The dictionary is switched on before the new setup is opened, and the destination is then tied
  // to the entry saved above by its id.
  services.settings.gDictionaryOn = true;
  New(kImport, Side::kSource, TextFile("in.txt", "1\n"), people);
  request.destination.dict_table_id = "77";
  qvTableOK(*draft);
  EXPECT_TRUE(RelationToReview(library, request));
  // Without such a row the relation is up for review; a row that says the table does not merge
  // ends that.
  TestRows(library).tblDictTableExtras.Add({.table_id = "77", .merges = false});
  EXPECT_FALSE(RelationToReview(library, request));
  Modify(*library.FindTable(request.destination.table_id));
  // B is missing and the alias came along, but the size is still 5, so the 9 typed above was not
  // stored.
  EXPECT_THAT(Shown({kName, kAlias, kSize}), ElementsAre("A|First Name|5", "C|C|5"));
}

TEST_F(Structure, AFailedSaveStoresNothingAndCanBeRepeated) {
  Export(At("Text File", "out.txt"));
  // A directory in place of the file makes writing the section fail. The library rows belong to
  // the same save, so they must be rolled back and no transaction may stay open.
  std::filesystem::create_directory(home / "TEXT.INI");
  EXPECT_THROW(qvTableOK(*draft), Error);
  EXPECT_EQ(services.engine.transaction_depth(), 0);
  EXPECT_THAT(library.tblTables.All(), IsEmpty());
  EXPECT_THAT(library.tblDestnDetail.All(), IsEmpty());

  // The draft is saved again without being reopened, so the failed attempt must have left it
  // whole.
  std::filesystem::remove(home / "TEXT.INI");
  qvTableOK(*draft);
  EXPECT_EQ(library.tblDestnDetail.All().size(), 5u);
}

TEST_F(Structure, ANameThatAFieldRowCannotHoldIsToldOfBeforeSaving) {
  // One character more than a field row can hold, while ID before it passes, so the flaw must
  // point at row 1.
  const std::string name(65, 'N');
  MakeTable({"WIDE", {{"ID", kLong, 4}, {name, kText, 10}}});
  New(kImport, Side::kSource, At("Quorvel Database", "WIDE"));
  const std::optional<StructureFlaw> flaw = FindFlaw(*draft);
  ASSERT_TRUE(flaw.has_value());
  EXPECT_THAT(flaw->notice.text, HasSubstr(name + " is longer than 64 characters."));
  EXPECT_EQ(flaw->notice.cell.row, 1);
}

TEST_F(Structure, AFileThatCannotBeUsedIsToldOfAndCanBeReplaced) {
  // The files are written while this list is built, from top to bottom, so the Excel case finds
  // the empty.txt of the first one. The length is given with the binary text because the literal
  // would otherwise end at its null character.
  const std::tuple<TableChoice, std::string, int> cases[] = {
      {TextFile("empty.txt", ""), "The file is empty.", 1},
      {TextFile("binary.txt", {"a\0b\n", 4}), "This is not a text file.", 0},
      {Unreadable("unreadable.txt"), "Unable to read this file.", 0},
      {At("Excel v2.1-5.0", "empty.txt"), "OpenInputFile", 0},
      {At("dBase III", "GONE.DBF"), "GONE", 0},
  };
  const TableChoice good = TextFile("good.txt", "1,2\n");
  for (const auto& [choice, message, fields] : cases) {
    user.shown.clear();
    EXPECT_EQ(New(kImport, Side::kSource, choice).grid.count(), fields) << message;
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(message)));
    // This is the answer that the request for a table will get, so the same draft moves from the
    // bad file to the good one.
    user.tables = {good};
    EXPECT_TRUE(draft->TableRequestTag());
    EXPECT_EQ(draft->grid.count(), 2);
  }

  user.shown.clear();
  std::filesystem::remove(home / "good.txt");
  // With the file present, a line without tabs would give one field. The count stays at two
  // because the old fields are kept when the file cannot be read.
  draft->ChangeFormat("Tab Delimited");
  EXPECT_EQ(draft->grid.count(), 2);
  EXPECT_THROW(Reopen(), Abandoned);
  EXPECT_THAT(user.shown, testing::Each(HasSubstr("File/path no longer exists.")));
}

// Another program that shares the library may delete the table while its structure is open here.
TEST_F(Structure, ATableThatLeavesTheLibraryWhileOpenIsSavedAgain) {
  const TableRow source = setup.AddSource(MakeTable({"OLD", abc}), abc);
  Modify(source);
  // The table goes after Modify, which looks it up in the library. Saving must then add the row
  // again under its old id, with its fields.
  TestRows(library).tblTables.Delete(source);
  qvTableOK(*draft);
  EXPECT_TRUE(library.FindTable(source.table_id).has_value());
  EXPECT_THAT(Links(source), ElementsAre("A>", "B>", "C>"));
}

TEST_F(Structure, AMovedTableIsVerifiedAndGetsAnAliasOfItsOwn) {
  const TableRow source = setup.AddSource(MakeTable({"OLD", abc}), abc);
  setup.AddDestination(DatabaseTable(home / "out.mdb", "NEW"), abc);
  // Compared with OLD, the field C comes first and is longer, and D is new, so the stored fields
  // cannot simply be kept.
  MakeTable({"NEW", {{"C", kText, 9}, abc[0], abc[1], {"D", kDate, 8}}});
  user.tables = {At("Quorvel Database", "NEW")};
  Modify(source).TableRequestTag();
  qvTableOK(*draft);

  // The destination already uses the alias NEW, although it lies in another database file, so the
  // source becomes NEW2 and keeps its table id.
  EXPECT_EQ(TableAliasID(library, setup.id(), "NEW2"), source.table_id);
  EXPECT_EQ(setup.Field(source, "C").field_size, 9);
  EXPECT_EQ(setup.Field(source, "D").field_type, kDate);
}

}  // namespace
}  // namespace qv::test
