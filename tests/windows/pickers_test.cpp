// The File Selection and Lists dialogs.

#include <gmock/gmock.h>

#include "main/common/ini.h"
#include "main/dialogs/file_selection.h"
#include "main/dialogs/lists.h"
#include "main/tables/opening/file_types.h"
#include "platform/system/file.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/pick_table.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using enum TablePrompt::Purpose;

// Fixture for the pickers. A picker does not return until its window has closed, so each test
// first puts windows, clicks and expected messages into script, in the order they will come up,
// and only then calls the function that opens the first of them. Members are built after the
// ProgramFixture base and before the constructor body calls Start.
class Pickers : public testing::Test, public ProgramFixture {
 protected:
  Pickers() { Start("[RUNWINDOW]"); }

  // Makes a database file in the temporary directory, with one table for each name, and returns
  // its path in the case it has on disk. The pickers report locations in upper case, so tests
  // compare them with Upper of this path.
  std::string Database(std::string_view name, const std::vector<std::string>& tables) {
    const auto database = desk().services.engine.CreateDatabase(data / name);
    for (const std::string& table : tables) database->CreateTable({table, fields});
    return data / name;
  }

  // Turns a plain table row into a dictionary entry: it belongs to the dictionary's own setup id,
  // gets a fresh table id, and its alias is its real name. The type name goes into connect_name.
  // Callers need the row that comes back, because it carries the new table_id.
  TableRow AddToDictionary(TableRow table, std::string driver_name) {
    table.setup_id = kDictionaryId;
    table.table_id = library().NewTableId();
    table.table_alias = table.real_name;
    table.connect_name = std::move(driver_name);
    return TestRows(library()).tblTables.Add(table);
  }

  // One field is enough for every table here, as these tests look at which table is chosen and not
  // at its records.
  const std::vector<db::FieldDef> fields = {{"NAME", db::FieldType::kText, 20}};
  TempDir data;
  Script script;
};

// Walks one dialog through its types, typed paths, directory list, patterns and file list, then
// opens two more to see which directory each begins in.
TEST_F(Pickers, TheUserFindsAFileThroughDirectoriesAndPatterns) {
  // The directory has a period in its name and must still be entered as a directory. Of its three
  // files, old.dbf fits none of the text patterns, so its absence below shows that the type
  // filters the list.
  data.Write("in.2024/jan.csv", "a;b\n1;2\n");
  data.Write("in.2024/feb.txt", "a\n");
  data.Write("in.2024/old.dbf", "");
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Select Source File");
    EXPECT_EQ(ItemsOf(dialog, "cmbFileTypes").back(), "All Files (*.*)");
    Choose(dialog, "cmbFileTypes", "Text File (*.txt;*.dat;*.asc;*.csv)");
    // An expected message is queued before the click that raises it, because the message opens
    // inside that click.
    script.Box("Please enter a file name.");
    Click(dialog, "Command1");
    // A drive that cannot be read gives a message and leaves the dialog open, so the next path can
    // be typed straight away.
    Type(dialog, "FileName", "A:");
    script.Box("Error accessing drive A:");
    Press(dialog, Qt::Key_Return);
    Type(dialog, "FileName", data.path());
    Press(dialog, Qt::Key_Return);
    // A double click enters in.2024, and Return on ".." goes back up to the data directory. There
    // Down moves from ".." to in.2024 and Return enters it again, so both ways into a directory
    // are used.
    DoubleClick(dialog, "Dir1", "in.2024");
    Press(dialog, "Dir1", Qt::Key_Return);  // on ".."
    Press(dialog, Qt::Key_Down);
    Press(dialog, Qt::Key_Return);
    EXPECT_THAT(ItemsOf(dialog, "lstFiles"), ElementsAre("feb.txt", "jan.csv"));
    EXPECT_FALSE(IsEnabled(dialog, "cmdBrowse"));
    // A typed pattern takes the place of the patterns of the type. Case does not matter, so
    // "J*.CSV;" keeps jan.csv and drops feb.txt, and the empty part after the semicolon does not
    // match everything.
    Type(dialog, "FileName", "J*.CSV;");
    Press(dialog, Qt::Key_Return);
    EXPECT_THAT(ItemsOf(dialog, "lstFiles"), ElementsAre("jan.csv"));
    // A single click fills in the full path and enables cmdBrowse; the double click further down
    // also accepts the file and ends the dialog.
    Choose(dialog, "lstFiles", "jan.csv");
    EXPECT_EQ(TextOf(dialog, "FilePathName"), data / "in.2024/jan.csv");
    EXPECT_TRUE(IsEnabled(dialog, "cmdBrowse"));
    Screenshot(dialog, "file_selection");
    DoubleClick(dialog, "lstFiles", "jan.csv");
  });
  // For a text file the directory is the database and the file name is the table, both in upper
  // case. The separator is found in the file itself: "a;b" and "1;2" give DELIMITED(;).
  const TableChoice choice = GetdbTable(desk(), tables(), {}, {}).value();
  EXPECT_EQ(choice.location.database, Upper(data / "in.2024"));
  EXPECT_EQ(choice.location.name, "JAN.CSV");
  EXPECT_EQ(choice.text_format, "DELIMITED(;)");

  // The next source begins there, and a destination does not.
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    EXPECT_THAT(ItemsOf(dialog, "lstFiles"), ElementsAre("feb.txt", "jan.csv"));
    Press(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(GetdbTable(desk(), tables(), {}, {}));
  // A destination does not start in the directory of the last source. Closing the window counts as
  // a cancel, so the result is empty.
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    EXPECT_NE(TextOf(dialog, "DirectoryName"), data / "in.2024");
    Choose(dialog, "cmbFileTypes", "All Files (*.*)");
    EXPECT_FALSE(IsEnabled(dialog, "Command1"));
    dialog.close();
  });
  EXPECT_FALSE(GetdbTable(desk(), tables(), {}, {.purpose = kDestination}));
}

TEST_F(Pickers, EveryTypeOfTableFileCanBeChosenForEveryPurpose) {
  for (const DriverRow& driver : FillFileTypes(library())) {
    // Only types where a directory is the database and each file a table are tried; for the others
    // a file name alone does not name a table.
    if (!driver.use_dir_for_db) continue;
    SCOPED_TRACE(driver.driver_name);
    // Builds a name that fits the first mask of the type: "*.txt;*.dat" gives "*.txt", then
    // ".txt", then "T.TXT". A "?" must become a real letter, so "*.wk?" would give "T.WKK". The
    // mask has to begin with its "*", which substr(1) cuts off.
    const std::string mask = Split(driver.default_mask, ";").front();
    const std::string name = "T" + Upper(ReplaceAll(mask.substr(1), "?", "K"));
    // Each type gets an empty directory, so its file cannot exist yet and the question about
    // creating it has to come.
    const TempDir folder;
    PickFile(script, driver.driver_name, folder / name).Box("Create it when", Answer::kYes);
    const TableChoice made =
        GetdbTable(desk(), tables(), {.create = true}, {.purpose = kDestination}).value();
    EXPECT_TRUE(made.create);
    EXPECT_EQ(made.location.name, name);

    // Types whose connect string begins with "EXT;" get a plain file with any content. For the
    // rest the engine creates table T, which has to end up as the file called name for the checks
    // below to hold.
    if (driver.driver_connect.starts_with("EXT;")) {
      folder.Write(name, "content");
    } else {
      desk()
          .services.engine.OpenDatabase({folder.path(), driver.driver_connect})
          ->CreateTable({"T", fields});
    }
    // Now that the file exists, no purpose may ask about creating it, so no message is queued and
    // create must stay false.
    for (const auto purpose : {kSource, kDestination, kDestinationBase, kDictionary}) {
      PickFile(script, driver.driver_name, folder / name);
      const TableChoice choice = GetdbTable(desk(), tables(), {}, {.purpose = purpose}).value();
      EXPECT_EQ(choice.driver_name, driver.driver_name);
      EXPECT_EQ(choice.location.connect, driver.driver_connect);
      // Compared as files and not as text, since the location may be spelled in another case than
      // the path on disk.
      EXPECT_TRUE(IsSameFile(Path(choice.location.database) / choice.location.name, folder / name));
      EXPECT_FALSE(choice.create);
    }
  }
}

TEST_F(Pickers, ADatabaseListsItsTablesAndTheDialogOutlivesBadFiles) {
  const std::string shop = Database("shop.mdb", {"Items", "Orders"});
  // These three picks belong to the single GetdbTable call below. A file that is no database and a
  // path that does not exist each give a message, and the dialog is there again for the next
  // attempt.
  PickFile(script, "dBase III", data.Write("junk.mdb", "no database")).Box("Unable to open this");
  PickFile(script, "", data / "gone").Box("File Path does not exist.");
  // The extension may be left out: "shop" finds shop.mdb. With two tables nothing is chosen
  // beforehand, so cmdOK stays disabled until the user picks one.
  PickFile(script, "", data / "shop").Window("qvList", [&](QWidget& list) {
    EXPECT_EQ(list.windowTitle(), "Source Tables");
    EXPECT_THAT(ItemsOf(list, "List1"), ElementsAre("Items", "Orders"));
    EXPECT_FALSE(IsEnabled(list, "cmdOK"));
    Screenshot(list, "source_tables");
    DoubleClick(list, "List1", "Orders");
  });
  const TableChoice choice = GetdbTable(desk(), tables(), {}, {}).value();
  EXPECT_EQ(choice.driver_name, "Quorvel Database");
  EXPECT_EQ(choice.location.database, Upper(shop));
  EXPECT_EQ(choice.location.name, "ORDERS");
  // A source that is not found must not be created by looking for it.
  EXPECT_FALSE(IsFile(data / "gone.mdb"));

  // As a source the library file brings a message but is not refused: the list of its tables still
  // opens. Cancelling that list gives an empty result.
  PickFile(script, "", home / "default.mdb").Box("LIBRARY FILE");
  script.Window("qvList", [](QWidget& list) { Click(list, "cmdCancel"); });
  EXPECT_FALSE(GetdbTable(desk(), tables(), {}, {}));
}

TEST_F(Pickers, ADestinationTableIsNamedInTheList) {
  const std::string shop = Database("shop.mdb", {"Items", "Orders"});
  // The source is table ORDERS of the same database, so choosing "orders" as destination is
  // refused whatever its case.
  const TablePrompt prompt{.purpose = kDestination, .source = TableLocation{shop, "", "ORDERS"}};
  // An empty name and the source itself are refused in turn, and each time the list is there for
  // another try.
  PickTable(script, shop, "").Box("Please specify a table name.");
  PickListedTable(script, "orders").Box("You may not export a file to itself.");
  script.Window("qvList", [&](QWidget& list) {
    Choose(list, "List1", "Items");
    // A typed name replaces the chosen entry, so there is no existing table to browse until Items
    // is chosen again.
    Type(list, "Text1", "Other");
    script.Box("Please select a valid table to browse.");
    Click(list, "cmdBrowse");
    Choose(list, "List1", "Items");
    Screenshot(list, "destination_tables");
    // Yes to this question is what sets existing_destination in the result.
    script.Box("Base exported file on this EXISTING file?", Answer::kYes);
    Press(list, Qt::Key_Return);
  });
  EXPECT_TRUE(GetdbTable(desk(), tables(), {.create = true}, prompt).value().existing_destination);

  // Two questions follow each other, first for the database and then for the table in it. The
  // typed "new" gets the extension of the chosen type and becomes NEW.MDB.
  PickFile(script, "Quorvel", data / "new").Box("Should I create it?", Answer::kYes);
  PickListedTable(script, "Fresh").Box("Create it when export begins?", Answer::kYes);
  const TableChoice fresh = GetdbTable(desk(), tables(), {.create = true}, prompt).value();
  EXPECT_EQ(fresh.location.database, Upper(data / "new.mdb"));
  EXPECT_EQ(fresh.location.name, "FRESH");
  EXPECT_FALSE(fresh.existing_destination);
}

TEST_F(Pickers, ANewDestinationTakesTheTypedExtensionButNeverTheLibrary) {
  // The path is shown as it is on disk, where an upper-cased one would name another file.
  PickFile(script, "Excel v2.1-5.0", data / "samples.mdb")
      .Box(data / "samples.mdb" + "\rCannot find database.", Answer::kYes);
  PickListedTable(script, "Fresh").Box("Create it when export begins?", Answer::kYes);
  const TableChoice made =
      GetdbTable(desk(), tables(), {.create = true}, {.purpose = kDestination}).value();
  // The typed extension wins over the chosen type: Excel was selected, but samples.mdb makes a
  // database, and no SAMPLES.XLS may appear beside it.
  EXPECT_EQ(made.driver_name, "Quorvel Database");
  EXPECT_EQ(made.location.database, Upper(data / "samples.mdb"));
  EXPECT_FALSE(IsFile(data / "SAMPLES.XLS"));

  // The one table of a database is chosen already.
  PickFile(script, "", Database("one.mdb", {"Only"})).Window("qvList", [](QWidget& list) {
    EXPECT_THAT(ItemsOf(list, "List1"), ElementsAre("Only"));
    Click(list, "cmdOK");
  });
  EXPECT_EQ(GetdbTable(desk(), tables(), {}, {}).value().location.name, "ONLY");

  // The library is left out of the files offered for a destination, and typing its full path is
  // refused as well. The dialog stays open after the refusal, so Command2 has to cancel it.
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    Type(dialog, "FileName", home.path());
    Press(dialog, Qt::Key_Return);
    EXPECT_THAT(ItemsOf(dialog, "lstFiles"), testing::Not(testing::Contains("default.mdb")));
    Type(dialog, "FileName", home / "default.mdb");
    script.Box("It may not be a destination.");
    Click(dialog, "Command1");
    Click(dialog, "Command2");
  });
  EXPECT_FALSE(GetdbTable(desk(), tables(), {.create = true}, {.purpose = kDestination}));
}

TEST_F(Pickers, AFileWhoseNameIsTooLongIsRefusedAlikeByBrowseAndOk) {
  // "Longer Name" has 11 characters before the period, over the limit of 8, although the file
  // exists and can be read.
  const std::string file = data.Write("Longer Name.csv", "A,B\n1,2\n");
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    Choose(dialog, "cmbFileTypes", "Text File (*.txt;*.dat;*.asc;*.csv)");
    Type(dialog, "FileName", file);
    // The message is queued once for each button, so both clicks must raise it and neither may
    // close the dialog.
    for (const char* button : {"cmdBrowse", "Command1"}) {
      script.Box(
          "Longer Name.csv\rTable names are limited to 8 characters or less.\r\rThe name "
          "of this file is too long for a table.  A copy of the file with a name of at most "
          "8 characters before the period will do.");
      Click(dialog, button);
    }
    Click(dialog, "Command2");
  });
  EXPECT_FALSE(GetdbTable(desk(), tables(), {}, {}));
  // A new file is only told the limit.
  PickFile(script, "Text File", data / "much too long")
      .Box(
          "MUCH TOO LONG.TXT\rTable names are "
          "limited to 8 characters or less.");
  EXPECT_FALSE(GetdbTable(desk(), tables(), {.create = true}, {.purpose = kDestination}));
}

TEST_F(Pickers, BtrieveTablesAreReachedThroughFileDdf) {
  // The empty filter matches every row, so all types count as installed and both ODBC and Btrieve
  // appear in the list of types.
  TestRows(library()).tblDrivers.Change({}, [](DriverRow& driver) { driver.installed = true; });
  WriteINI("Installable ISAMs", "Btrieve", "BTR200", desk().settings.gIniFile);
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    // The directory is typed while another type is chosen, because FileName is disabled as soon as
    // the type is Btrieve. Command1 then accepts the directory without a file name.
    Choose(dialog, "cmbFileTypes", "ODBC (*.DSN)");
    Type(dialog, "FileName", data.path());
    Press(dialog, Qt::Key_Return);
    Choose(dialog, "cmbFileTypes", "Btrieve (*.DDF)");
    EXPECT_FALSE(IsEnabled(dialog, "FileName"));
    Click(dialog, "Command1");
  });
  // The directory has no FILE.DDF yet, so the first question is about that file, and the table is
  // asked for afterwards.
  script.Box("Create DDF file?", Answer::kYes);
  PickListedTable(script, "Parts").Box("Create it when export begins?", Answer::kYes);
  const TableChoice choice =
      GetdbTable(desk(), tables(), {.create = true}, {.purpose = kDestination}).value();
  EXPECT_EQ(choice.location.database, Upper(data / "FILE.DDF"));
}

// A run keeps the type of its table, unless that type is no longer installed.
TEST_F(Pickers, ARunMayChangeATypeThatIsNoLongerInstalled) {
  // Each case names the type of the current table and says whether that type and the others are
  // installed.
  const struct {
    const char* driver_name;
    const char* connect;
    bool installed;
    bool others_installed;  // else the list holds the engine's own type only
  } kCases[] = {
      {"dBase IV", "DBASE IV;", true, true},
      {"Btrieve", "BTRIEVE;", false, true},
      {"dBase III", "DBASE III;", false, false},
  };
  for (const auto& each : kCases) {
    TestRows(library()).tblDrivers.Change({}, [&](DriverRow& driver) {
      driver.installed = driver.driver_name == each.driver_name
                             ? each.installed
                             : each.others_installed || driver.driver_name == "Quorvel Database";
    });
    // The rows were changed directly in the table, so the library has to load its drivers again
    // before the dialog opens.
    library().LoadDrivers();
    script.Window("qvFileDlg", [&](QWidget& dialog) {
      // With keep_file_type the list of types is locked while the type of the table is installed,
      // and open to change when it is not, even if only one type is left.
      EXPECT_EQ(IsEnabled(dialog, "cmbFileTypes"), !each.installed) << each.driver_name;
      Click(dialog, "Command2");
    });
    const TableChoice current{.driver_name = each.driver_name,
                              .location = {data.path(), each.connect, "PARTS.DBF"}};
    EXPECT_FALSE(GetdbTable(desk(), tables(), current, {.keep_file_type = true}));
  }
}

// The source GONE.TXT is never written, so the run has to ask for it. The destination is asked for
// because its dictionary entry has prompt_export_destn set.
TEST_F(Pickers, ARunAsksForAFileThatHasGoneAndNeverReplacesItsSource) {
  SetupBuilder setup(library(), "MOVED", "E");
  const TableRow source = setup.AddSource(TextTable(data / "GONE.TXT"), fields);
  const TableRow out = setup.AddDestination(TextTable(data / "OUT.TXT"), fields);
  setup.LinkSameNames(source, out);
  setup.Relate(source, out, "O");
  TestRows(library()).tblTables.Change({{&TableRow::table_id, out.table_id}},
                                       [](TableRow& row) { row.dict_table_id = "99"; });
  TestRows(library()).tblDictTableExtras.Add({.table_id = "99", .prompt_export_destn = true});
  const std::string moved = data.Write("moved/names.prn", "NAME\r\nAda\r\nBo\r\n");

  // The dialog starts with the missing name and keeps the type locked, but accepts a file in
  // another directory and with another extension.
  script.Window("qvFileDlg", [&](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FileName"), "GONE.TXT");
    EXPECT_FALSE(IsEnabled(dialog, "cmbFileTypes"));
    Type(dialog, "FileName", moved);
    Click(dialog, "Command1");
  });
  // The check for exporting a file to itself uses the source just picked, not the one stored in
  // the setup. The typed "copy" then becomes COPY.TXT.
  PickFile(script, "", moved).Box("You may not export a file to itself.");
  PickFile(script, "", data / "copy").Box("Create it when export begins?", Answer::kYes);
  script.Box("2 records processed.");
  // The constructor's Start came before this setup was made, so the program is started again
  // before MOVED is chosen in its list.
  Start("[RUNWINDOW]");
  Choose(main_window(), "lstSetupFileNames", "MOVED");
  Click(main_window(), "cmdOk");
  EXPECT_EQ(data.Read("COPY.TXT"), "\"NAME\"\r\n\"Ada\"\r\n\"Bo\"\r\n");
  // The replacement source is written back to the setup, not just used for this run.
  EXPECT_EQ(library().FindTable(source.table_id)->real_name, "NAMES.PRN");
}

TEST_F(Pickers, AnIndexFileMustExistBesideItsTable) {
  data.Write("name.ndx", "");
  // Three attempts within one call: a file that does not exist, one in another directory than the
  // table, and at last one from the list.
  PickFile(script, "", "none.ndx").Box("File Path does not exist.");
  PickFile(script, "", data.Write("other/far.ndx", "")).Box("directory of its table");
  script.Window("qvFileDlg", [](QWidget& dialog) {
    EXPECT_THAT(ItemsOf(dialog, "cmbFileTypes"), ElementsAre("(*.NDX)", "All Files (*.*)"));
    DoubleClick(dialog, "lstFiles", "name.ndx");
  });
  // The result is the bare file name in upper case, without the directory, which the index shares
  // with its table.
  EXPECT_EQ(SelectIndexFile(desk(), Upper(data.path()), "*.NDX"), "NAME.NDX");
}

TEST_F(Pickers, OnlyAFieldOrAnEntryCanBeChosen) {
  script.Window("qvList", [&](QWidget& list) {
    // The first entry is the table heading "ORDERS...", which is not a field, so there is nothing
    // to accept yet. Down moves to Total.
    EXPECT_FALSE(IsEnabled(list, "cmdOK"));
    script.Box("You must select a field, NOT a table name.");
    DoubleClick(list, "List1", "ORDERS...");
    Press(list, "List1", Qt::Key_Down);
    Screenshot(list, "fields");
    Press(list, Qt::Key_Return);
  });
  // The result is the position in the whole list with the headings counted: "ORDERS..." is 0 and
  // "Total" is 1.
  EXPECT_EQ(ChooseField(desk(), {"ORDERS...", "Total", "ITEMS...", "Price"}), 1);

  script.Window("qvList", [](QWidget& list) {
    EXPECT_EQ(TextOf(list, "Label1"), "Which?");
    EXPECT_FALSE(IsEnabled(list, "cmdOK"));
    // Here the dots mean nothing special: "More..." is an ordinary entry and can be chosen.
    DoubleClick(list, "List1", "More...");
  });
  EXPECT_EQ(ChooseFromList(desk(), "Which?", "Host", {"One", "More..."}), 1);
}

TEST_F(Pickers, TheDictionaryOffersTheTablesThatAllowTheDirection) {
  script.Box("No tables have been defined in data dictionary!");
  EXPECT_FALSE(ChooseDictionaryTable(desk(), tables(), true));

  const std::string shop = Database("shop.mdb", {"ITEMS", "ORDERS"});
  const TableRow items = AddToDictionary(DatabaseTable(shop, "ITEMS"), "Quorvel Database");
  const TableRow orders = AddToDictionary(DatabaseTable(shop, "ORDERS"), "QUORVEL DATABASE");
  // ITEMS has an extras row with just exports set, so it is not offered when the last argument is
  // true. ORDERS has no such row and is allowed. As the only table left it is returned without a
  // list, and its type is recognised in upper case too.
  TestRows(library()).tblDictTableExtras.Add({.table_id = items.table_id, .exports = true});
  EXPECT_EQ(ChooseDictionaryTable(desk(), tables(), true).value().dict_table_id, orders.table_id);

  AddToDictionary(TextTable(data.Write("A.TXT", "a")), "Text File");
  AddToDictionary(DatabaseTable(shop, "OLD"), "Btrieve");
  // The entry without its TEXT.INI section and the one whose type is not installed are refused,
  // and the list comes back. ITEMS is offered now because the last argument is false.
  PickListedTable(script, "A.TXT").Box("TEXT.INI entry for dictionary entry A.TXT is missing.");
  PickListedTable(script, "OLD").Box("is not installed.");
  PickListedTable(script, "ITEMS");
  EXPECT_EQ(ChooseDictionaryTable(desk(), tables(), false).value().table.location.name, "ITEMS");
}

TEST_F(Pickers, TablesInsertedIntoTheDictionaryCanBeChosenFromIt) {
  const std::string shop = Database("shop.mdb", {"Items"});
  const std::string people = data.Write("people.csv", "\"Ada\",1\r\n\"Bo\",2\r\n");
  const auto accept = [](QWidget& dialog) { Click(dialog, "cmdOK"); };
  script.Window("qvList", [&](QWidget& list) {
    PickTable(script, shop, "Items").Window("qvTblStructure", accept);
    Click(list, "cmdInsert");
    // Inserting the same table again meets the alias ITEMS, which is taken, so another name is
    // asked for and the entry becomes STOCK.
    PickTable(script, shop, "Items").Input("'ITEMS' already exists", "STOCK");
    script.Window("qvTblStructure", accept);
    Click(list, "cmdInsert");
    PickFile(script, "Text File", people).Window("qvTblStructure", accept);
    Click(list, "cmdInsert");
    script.Window("qvTblStructure", accept);
    // A double click opens the structure of an existing entry. Afterwards the order of the list
    // and the chosen entry must be as before.
    DoubleClick(list, "List1", "STOCK");
    EXPECT_THAT(ItemsOf(list, "List1"), ElementsAre("ITEMS", "STOCK", "PEOPLE.CSV"));
    EXPECT_EQ(TextOf(list, "List1"), "STOCK");
    Click(list, "cmdOK");
  });
  MaintainDataDictionary(desk(), tables());
  EXPECT_EQ(desk().gSetupId(), "");

  PickListedTable(script, "PEOPLE.CSV");
  const DictionaryChoice choice = ChooseDictionaryTable(desk(), tables(), true).value();
  EXPECT_EQ(choice.table.driver_name, "Text File");
  // The file has no heading line, and its two columns still give two fields.
  EXPECT_EQ(library().FieldsOf(library().FindTable(choice.dict_table_id).value()).size(), 2);
}

TEST_F(Pickers, DeletingTheLastDictionaryTableSwitchesTheDictionaryOff) {
  AddToDictionary(DatabaseTable(Database("shop.mdb", {"ITEMS"}), "ITEMS"), "Quorvel Database");
  script.Window("qvList", [](QWidget& list) {
    Click(list, "chkDictionary");
    Screenshot(list, "data_dictionary");
    Press(list, Qt::Key_Escape);
  });
  MaintainDataDictionary(desk(), tables());
  // The first visit leaves the dictionary on, which gives the second visit something to switch
  // off.
  EXPECT_TRUE(desk().settings.gDictionaryOn);

  script.Window("qvList", [&](QWidget& list) {
    script.Box("Delete table 'ITEMS' from dictionary?", Answer::kYes);
    Click(list, "cmdDelete");
    // With the last entry gone there is nothing to modify, and closing the dialog turns the
    // setting off both in memory and in the INI file.
    EXPECT_FALSE(IsEnabled(list, "cmdModify"));
    Click(list, "cmdOK");
  });
  MaintainDataDictionary(desk(), tables());
  EXPECT_FALSE(desk().settings.gDictionaryOn);
  EXPECT_EQ(ReadINI("defaults", "Dictionary", desk().settings.gIniFile), "OFF");
}

}  // namespace
}  // namespace qv::test
