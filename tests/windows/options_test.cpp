// The Configuration Options, Table Options and Data Dictionary Options dialogs: what is set is
// there when they open again, and a run does what it says.

#include "main/dialogs/options.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include <QTabWidget>

#include "main/common/ini.h"
#include "main/dialogs/dictionary_options.h"
#include "main/dialogs/lists.h"
#include "main/dialogs/table_structure.h"
#include "main/library/dictionary_options.h"
#include "main/runtime/runtime.h"
#include "main/runtime/transfer_window.h"
#include "main/tables/dictionary/dictionary_extras.h"
#include "platform/system/file.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::string>;

constexpr char kOptions[] = "qvOptions";
constexpr char kDictionary[] = "qvDictProperties";

// Ties a check box to the column that it sets. The member pointer lets one loop click the boxes
// and another compare the stored row, as header.*option.column.
struct HeaderOption {
  const char* box;
  bool SetupRow::*column;
};

// Each starts clear on a new setup.
constexpr HeaderOption kHeaderOptions[] = {
    {"chkReadOnly", &SetupRow::read_only},
    {"Check3D4", &SetupRow::ignore_duplicates},
    {"Check3D1", &SetupRow::verify_setup},
    {"Check3D3", &SetupRow::disable_gauge},
    {"chkBeforeMinimize", &SetupRow::before_minimize},
    {"chkAfterMinimize", &SetupRow::after_minimize},
};

struct TableOption {
  // The kind decides what is ticked before a user has chosen. A stored table without options has
  // the transfers alone; a new table has browsing and transfers. The prompts are off in both
  // cases.
  enum Kind { kBrowse, kTransfer, kPrompt };

  const char* box;
  bool DictExtrasRow::*column;
  Kind kind;
};

// A new option needs a line here with the right kind, and the loops below then cover its default,
// its storing and its being shown again.
constexpr TableOption kTableOptions[] = {
    {"chkAdd", &DictExtrasRow::browse_add, TableOption::kBrowse},
    {"chkEdit", &DictExtrasRow::browse_edit, TableOption::kBrowse},
    {"chkDelete", &DictExtrasRow::browse_delete, TableOption::kBrowse},
    {"chkMerges", &DictExtrasRow::merges, TableOption::kTransfer},
    {"chkAppends", &DictExtrasRow::appends, TableOption::kTransfer},
    {"chkExports", &DictExtrasRow::exports, TableOption::kTransfer},
    {"chkImportSource", &DictExtrasRow::prompt_import_src, TableOption::kPrompt},
    {"chkImportDestn", &DictExtrasRow::prompt_import_destn, TableOption::kPrompt},
    {"chkExportSource", &DictExtrasRow::prompt_export_src, TableOption::kPrompt},
    {"chkExportDestn", &DictExtrasRow::prompt_export_destn, TableOption::kPrompt},
};

void TurnToTab(QWidget& dialog, int page) {
  // The page is turned directly and not by a click, so this says nothing about whether a user can
  // reach it.
  Find<QTabWidget>(dialog, "VSIndexTab1").setCurrentIndex(page);
}

// Started before the setup is built.
struct StartedProgram : ProgramFixture {
  // Being a base class, this is constructed before the members of Options, and the member setup
  // needs library() to be open. With these start options the main window is the TransferWindow, on
  // which the casts below rely.
  StartedProgram() { Start("[RUNWINDOW][NOCONFIRM]"); }
};

// Gives each test a setup that moves People into Copy, with one record already in Copy and one
// name that is null. The dialogs are answered through the script, and what they stored is then
// read back from the library and the INI file.
class Options : public testing::Test, public StartedProgram {
 protected:
  Options() {
    const auto database = desk().services.engine.CreateDatabase(home / "data.mdb");
    database->CreateTable({"People", fields});
    // Copy has a primary key on Id and already holds Id 1, so a run meets a duplicate when it
    // brings Ada. People has no index.
    database->CreateTable({"Copy", fields, {{"PrimaryKey", {{"Id"}}, true, true}}});
    database->Execute({"insert into People (Id, Name) values (1, 'Ada')"});
    // The null name shows what a run does when null values are disallowed.
    database->Execute({"insert into People (Id, Name) values (2, null)"});
    database->Execute({"insert into Copy (Id, Name) values (1, 'Old')"});

    TableRow people = DatabaseTable(home / "data.mdb", "People");
    // The alias has small letters and blanks. The list of tables shows it as "People Of Old",
    // while the structure dialog shows it as stored.
    people.table_alias = "people of old";
    source = setup.AddSource(people, fields);
    destination = setup.AddDestination(DatabaseTable(home / "data.mdb", "Copy"), fields);
    // Id is linked to Id and Name to Name, since both tables are made from the same fields.
    setup.LinkSameNames(source, destination);
    setup.Relate(source, destination, "A");
  }

  // Reads the row from the library at each call, so a test sees what was stored and not what the
  // dialog held.
  SetupRow Header() { return library().FindSetup(setup.id()).value(); }
  bool DeletesSource() { return library().FindTable(source.table_id)->delete_after_update; }
  // This option is kept in the INI file as "TRUE" or "FALSE", not in the library, so it belongs to
  // no single setup.
  std::string NullsKey() { return ReadINI("DEFAULTS", "DisallowNulls", desk().settings.gIniFile); }

  // No value means that the dialog was cancelled. Otherwise the result is the choice made for
  // deleting the source's records, so false is still a dialog accepted with OK. The stored choice
  // is passed in as the starting state.
  std::optional<bool> OpenConfiguration(const std::string& connect = "") {
    return Configuration(desk(), library(), setup.id(), DeletesSource(), connect);
  }

  Texts Records(const std::string& table_name) {
    const auto database = desk().services.engine.OpenDatabase({home / "data.mdb"});
    Texts records;
    // A record becomes a text of its first two fields, such as "1|Ada". An empty table gives an
    // empty list.
    for (auto table = database->OpenTable(table_name); table->HasRecord(); table->MoveNext()) {
      records.push_back(table->Get(0).ToText() + "|" + table->Get(1).ToText());
    }
    return records;
  }

  // Ticks every option of both pages.
  void SetEverything(QWidget& dialog, const Path& before) {
    // A click turns a box over. These boxes are ticked by it because they are clear on a new
    // setup.
    for (const HeaderOption& option : kHeaderOptions) Click(dialog, option.box);
    // Sorting has its own line here because its column is a number and not a bool, so it does not
    // fit the table of options.
    Click(dialog, "Check3D2");
    Type(dialog, "ProgramBefore", before.text());
    Type(dialog, "ProgramAfter", "after.sh");
    // This box starts ticked, so the click clears it, and after_wait is expected to be false.
    Click(dialog, "chkWaitAfter");
    Click(dialog, "chkDeleteAfterUpdate");
    Click(dialog, "chkDisallowNulls");
    // Brackets, an apostrophe and double quotes have meanings of their own in SQL. The title must
    // come back with them as typed.
    Type(dialog, "RuntimeTitle", "Moving [People] 'n' \"Co\"");
  }

  const std::vector<db::FieldDef> fields = {{"Id", db::FieldType::kLong},
                                            {"Name", db::FieldType::kText, 5}};
  // Initialised before the constructor's body runs, which adds the tables to it, and after the
  // base class has started the program.
  SetupBuilder setup{library(), "PEOPLE"};
  TableRow source;
  TableRow destination;
  Script script;
};

// Opens the dialog four times: to set the options, to undo them and cancel, to clear the first
// program, and to see that its wait is back.
TEST_F(Options, WhatOkStoresIsShownAgainAndCancelStoresNothing) {
  const Path before = home / "before.sh";
  script.Window(kOptions, [&](QWidget& dialog) {
    EXPECT_TRUE(IsChecked(dialog, "chkWaitBefore"));  // no program yet
    EXPECT_TRUE(IsChecked(dialog, "chkWaitAfter"));
    SetEverything(dialog, before);
    // The pages are turned for the screenshots alone. The values were already set above.
    TurnToTab(dialog, 0);
    Screenshot(dialog, "configuration_setup");
    TurnToTab(dialog, 1);
    Screenshot(dialog, "configuration_global");
    Click(dialog, "cmdOK");
  });
  // True is the choice to delete the source's records, which SetEverything() ticked.
  EXPECT_EQ(OpenConfiguration(), true);

  const SetupRow header = Header();
  for (const HeaderOption& option : kHeaderOptions)
    EXPECT_TRUE(header.*option.column) << option.box;
  EXPECT_NE(header.sort_fields, 0);
  EXPECT_EQ(header.program_before, before.text());
  // The wait for the first program was not touched and keeps its default, whereas the other one
  // was cleared.
  EXPECT_TRUE(header.before_wait);
  EXPECT_EQ(header.program_after, "after.sh");
  EXPECT_FALSE(header.after_wait);
  EXPECT_TRUE(DeletesSource());
  EXPECT_EQ(NullsKey(), "TRUE");
  EXPECT_EQ(library().Parameters().runtime_title, "Moving [People] 'n' \"Co\"");

  // Everything is shown again; all that is undone is left undone by Cancel.
  script.Window(kOptions, [&](QWidget& dialog) {
    // A box is first checked and then turned over. If Cancel stored anything, the checks below
    // would find it cleared.
    for (const char* box :
         {"chkReadOnly", "Check3D4", "Check3D1", "Check3D3", "Check3D2", "chkWaitBefore",
          "chkBeforeMinimize", "chkAfterMinimize", "chkDeleteAfterUpdate", "chkDisallowNulls"}) {
      EXPECT_TRUE(IsChecked(dialog, box)) << box;
      Click(dialog, box);
    }
    EXPECT_FALSE(IsChecked(dialog, "chkWaitAfter"));
    EXPECT_EQ(TextOf(dialog, "ProgramBefore"), before.text());
    EXPECT_EQ(TextOf(dialog, "RuntimeTitle"), "Moving [People] 'n' \"Co\"");
    Type(dialog, "ProgramBefore", "");
    Type(dialog, "RuntimeTitle", "");
    Click(dialog, "cmdCancel");
  });
  EXPECT_EQ(OpenConfiguration(), std::nullopt);
  EXPECT_EQ(Header().program_before, header.program_before);
  EXPECT_TRUE(Header().read_only);
  EXPECT_TRUE(DeletesSource());
  EXPECT_EQ(NullsKey(), "TRUE");
  EXPECT_EQ(library().Parameters().runtime_title, "Moving [People] 'n' \"Co\"");

  // Clearing the program brings its wait back.
  script.Window(kOptions, [&](QWidget& dialog) {
    // The wait is cleared first and the program's name after it. The next opening must show the
    // wait ticked again, since there is no program left to which the cleared one belongs.
    Click(dialog, "chkWaitBefore");
    Type(dialog, "ProgramBefore", "");
    Click(dialog, "chkDisallowNulls");
    Press(dialog, "ProgramBefore", Qt::Key_Return);
  });
  OpenConfiguration();
  // Turning the option off writes "FALSE".
  EXPECT_EQ(NullsKey(), "FALSE");
  script.Window(kOptions, [](QWidget& dialog) {
    EXPECT_TRUE(IsChecked(dialog, "chkWaitBefore"));
    // Closing the window counts as Cancel, hence the missing value below.
    dialog.close();
  });
  EXPECT_EQ(OpenConfiguration(), std::nullopt);
}

TEST_F(Options, TheKeyboardAloneSetsAndStoresThem) {
  script.Window(kOptions, [](QWidget& dialog) {
    Press(dialog, "chkReadOnly", Qt::Key_Space);
    Press(dialog, Qt::Key_Tab);
    Press(dialog, Qt::Key_Space);  // Ignore duplicate records
    // Alt+O turns to the second page and puts the focus on its first box, so the Space that
    // follows needs no Tab.
    Press(dialog, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(Find<QTabWidget>(dialog, "VSIndexTab1").currentIndex(), 1);
    Press(dialog, Qt::Key_Space);  // Disallow null values, the page's first
    Press(dialog, Qt::Key_Return);
  });
  // False means that OK was pressed with the source's records kept. A cancelled dialog would give
  // no value and fail here.
  ASSERT_EQ(OpenConfiguration(), false);
  EXPECT_TRUE(Header().read_only);
  EXPECT_TRUE(Header().ignore_duplicates);
  EXPECT_EQ(NullsKey(), "TRUE");

  script.Window(kOptions, [](QWidget& dialog) {
    // The box is cleared and the dialog left with Escape, so the option must still be set
    // afterwards.
    Press(dialog, "chkReadOnly", Qt::Key_Space);
    Press(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(OpenConfiguration(), std::nullopt);
  EXPECT_TRUE(Header().read_only);
}

TEST_F(Options, ARunDoesWhatTheyAsk) {
  // The program before runs long enough that only a run that waits finds its mark.
  const Path before = home.Write("before.sh", "#!/bin/sh\nsleep 0.5\necho done > \"$0.mark\"\n");
  // The file has to be executable before it can be run as a program.
  std::filesystem::permissions(before.text(), std::filesystem::perms::owner_all);
  script.Window(kOptions, [&](QWidget& dialog) {
    // Ignoring duplicates is what keeps the run from asking about Id 1. No answer to such a
    // question is in the script.
    Click(dialog, "Check3D4");
    Type(dialog, "ProgramBefore", before.text());
    Click(dialog, "chkDeleteAfterUpdate");
    Click(dialog, "chkDisallowNulls");
    Type(dialog, "RuntimeTitle", "Moving People");
    Click(dialog, "cmdOK");
  });
  OpenConfiguration();

  // No question about the duplicate: it is skipped, and stays in the source.
  script.Box("Transfer COMPLETE.");
  ASSERT_TRUE(runtime().RunSetup(setup.id()));
  // The script writes its mark beside itself, as before.sh.mark, after half a second. The run has
  // to wait for the script if the file is to be there now.
  EXPECT_TRUE(IsFile(before.text() + ".mark"));
  // Id 1 keeps its old name. Id 2 arrives with a blank where its name was null, because null
  // values are disallowed.
  EXPECT_THAT(Records("Copy"), ElementsAre("1|Old", "2| "));
  // Only the record that was transferred is deleted from the source. Ada was skipped as a
  // duplicate and stays.
  EXPECT_THAT(Records("People"), ElementsAre("1|Ada"));
  auto& window = static_cast<TransferWindow&>(main_window());
  // The window was made before the title was set, so it is filled again before its title is read.
  window.SetupFileNames();
  EXPECT_EQ(window.windowTitle(), "Moving People");
}

TEST_F(Options, AFileSourceHasNoRecordsToDelete) {
  script.Window(kOptions, [](QWidget& dialog) {
    EXPECT_FALSE(IsChecked(dialog, "chkDeleteAfterUpdate"));
    EXPECT_FALSE(IsEnabled(dialog, "chkDeleteAfterUpdate"));
    Click(dialog, "cmdOK");
  });
  // The flag is set behind the dialog's back, so that the dialog is opened with a choice that a
  // file cannot have. It must show the box clear and disabled, and OK must clear the flag in the
  // library too.
  TestRows(library()).tblTables.Change({{&TableRow::table_id, source.table_id}},
                                       [](TableRow& row) { row.delete_after_update = true; });
  EXPECT_EQ(OpenConfiguration("EXT;TEXT"), false);
  EXPECT_FALSE(DeletesSource());
}

TEST_F(Options, TheStructureDialogsOptionsReachItsTable) {
  script.Window("qvTblStructure", [&](QWidget& dialog) {
    // The options dialog is queued from within the structure dialog, since it opens on top of it
    // at the click on cmdOptions. The structure dialog is then accepted as well, and the table's
    // row is checked after both.
    script.Window(kOptions, [](QWidget& options) {
      Click(options, "chkDeleteAfterUpdate");
      Click(options, "cmdOK");
    });
    Click(dialog, "cmdOptions");
    Click(dialog, "cmdOK");
  });
  ASSERT_TRUE(ModifyTable(desk(), tables(), source.table_id, "", /*at_run_time=*/false));
  EXPECT_TRUE(DeletesSource());
}

TEST_F(Options, TheTransferWindowOffersTheTablesOfTheChosenSetup) {
  // No file gone.txt is written, so the setup has a source that cannot be opened.
  const TableRow missing = setup.AddSource(TextTable(home / "gone.txt"), fields);
  auto& window = static_cast<TransferWindow&>(main_window());
  window.SetupFileNames();
  Choose(window, "lstSetupFileNames", "PEOPLE");
  script.Window("qvFiles", [&](QWidget& dialog) {
    // The sources stand before the destination, and Gone stands first although it was added after
    // the people.
    EXPECT_THAT(ItemsOf(dialog, "Outline3"), ElementsAre("Gone", "People Of Old", "Copy"));
    // The list starts at Gone, which has no data to browse. One step down is the people's table,
    // which has.
    EXPECT_FALSE(IsEnabled(dialog, "cmdBrowse"));
    Press(dialog, "Outline3", Qt::Key_Down);
    EXPECT_TRUE(IsEnabled(dialog, "cmdBrowse"));
    Screenshot(dialog, "table_options");
    script.Window("qvBrowse2", [](QWidget& browse) { Press(browse, Qt::Key_Escape); });
    Press(dialog, "cmdBrowse", Qt::Key_Space);
    script.Window("qvTblStructure", [](QWidget& structure) {
      // The alias is shown here as it was stored, without the capitals of the list.
      EXPECT_EQ(TextOf(structure, "txtTableAlias"), "people of old");
      Click(structure, "cmdCancel");
    });
    Click(dialog, "cmdModify");
    Press(dialog, Qt::Key_Escape);
  });
  Click(window, "cmdOptions");
  // Choosing a setup in the window makes it the one to run, and closing the dialog leaves that
  // choice in place.
  EXPECT_EQ(desk().services.run.gRunSetupId, setup.id());
  EXPECT_TRUE(library().FindTable(missing.table_id));
}

// Adds a table to the data dictionary, for which no options are stored yet. It is a row apart from
// the setup's own tables, although it refers to the same People.
class DictionaryOptions : public Options {
 protected:
  DictionaryOptions() {
    TableRow table = DatabaseTable(home / "data.mdb", "People");
    // The dictionary's tables are told from those of a setup by this id. A new table_id keeps the
    // row from being taken for the setup's source.
    table.setup_id = kDictionaryId;
    table.table_id = library().NewTableId();
    table.table_alias = "PEOPLE";
    dictionary = TestRows(library()).tblTables.Add(table);
  }

  // Through the Options button of the Data Dictionary list.
  void OpenOptions(const Script::Action& action, const std::string& notice = "") {
    // The notice and the options dialog are queued inside the list's action, because both come up
    // while the list is open. A notice of a lost icon comes before the dialog, so it is queued
    // first.
    script.Window("qvList", [&](QWidget& list) {
      if (!notice.empty()) script.Box(notice);
      script.Window(kDictionary, action);
      Click(list, "cmdOptions");
      Click(list, "cmdOK");
    });
    MaintainDataDictionary(desk(), tables());
  }

  // Has no value until OK has stored options for the table. The second row of a test is compared
  // with the first by reading it again here.
  std::optional<DictExtrasRow> Stored() {
    return library().tblDictTableExtras.Find({{&DictExtrasRow::table_id, dictionary.table_id}});
  }

  TableRow dictionary;
};

TEST_F(DictionaryOptions, WhatOkStoresIsShownAgainAndCancelKeepsOnlyTheIcon) {
  // A stored table without options may not be browsed, but takes part in every transfer.
  OpenOptions([](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "lblTableAlias"), "PEOPLE");
    for (const TableOption& option : kTableOptions) {
      // With no row stored, the three transfers are ticked and the other seven boxes are clear.
      // The click turns each over, so the stored row below must be the exact reverse.
      EXPECT_EQ(IsChecked(dialog, option.box), option.kind == TableOption::kTransfer) << option.box;
      Click(dialog, option.box);
    }
    Screenshot(dialog, "dictionary_table");
    Type(dialog, "txtAppTitle", "Payroll's [Pro]");
    Type(dialog, "txtMainTitle", "Main + \"title\"");
    Type(dialog, "txtSubTitle", "For ' everyone");
    Click(dialog, "chkDisableTitle");
    Type(dialog, "txtSetupAlias", "Job");
    Screenshot(dialog, "dictionary_global");
    Click(dialog, "cmdOK2");
  });
  const DictExtrasRow stored = Stored().value();
  for (const TableOption& option : kTableOptions) {
    EXPECT_EQ(stored.*option.column, option.kind != TableOption::kTransfer) << option.box;
  }
  const ParametersRow parameters = library().Parameters();
  EXPECT_EQ(parameters.app_title, "Payroll's [Pro]");
  EXPECT_EQ(parameters.main_title, "Main + \"title\"");
  EXPECT_EQ(parameters.sub_title, "For ' everyone");
  EXPECT_NE(parameters.disable_title, 0);
  EXPECT_EQ(parameters.alias_for_setup, "Job");
  // The word for a setup takes effect in the running program at once, as well as being stored in
  // the library.
  EXPECT_EQ(desk().settings.gSetupAlias, "Job");

  // An empty file is enough, since the test asks only whether its path is kept and that no notice
  // of a lost icon appears.
  const Path icon = home.Write("app.ico", "");
  OpenOptions([&](QWidget& dialog) {
    for (const TableOption& option : kTableOptions) {
      EXPECT_EQ(IsChecked(dialog, option.box), stored.*option.column) << option.box;
      Click(dialog, option.box);
    }
    EXPECT_EQ(TextOf(dialog, "txtAppTitle"), "Payroll's [Pro]");
    EXPECT_TRUE(IsChecked(dialog, "chkDisableTitle"));
    EXPECT_EQ(TextOf(dialog, "txtSetupAlias"), "Job");
    Type(dialog, "txtSetupAlias", "");
    script.File(std::nullopt);
    Click(dialog, "Label6");  // the file dialog is cancelled: nothing changes
    script.File(icon.text());
    Click(dialog, "Image1");
    // The boxes turned over and the emptied word are dropped by Cancel. The icon has been stored
    // when it was chosen, so it stays.
    Click(dialog, "cmdCancel2");
  });
  EXPECT_EQ(Stored()->browse_add, stored.browse_add);
  EXPECT_EQ(library().Parameters().alias_for_setup, "Job");
  EXPECT_EQ(library().Parameters().app_icon_path, icon.text());

  // A lost icon is told of, and the program's own is shown; one that is still lost is not stored.
  // An empty word for a setup is the usual one.
  const std::string lost = home / "lost.ico";
  StoreAppIcon(library(), lost);
  OpenOptions(
      [&](QWidget& dialog) {
        Type(dialog, "txtSetupAlias", "");
        // The file dialog is cancelled, and the notice comes a second time because the icon in use
        // is still the lost one.
        script.File(std::nullopt).Box("Icon file not found: " + lost);
        Click(dialog, "Label6");
        Click(dialog, "cmdOK");
      },
      "Icon file not found: " + lost);
  EXPECT_EQ(library().Parameters().app_icon_path, lost);
  // The empty word was accepted with OK, and both the library and the running settings get "Setup"
  // in its place.
  EXPECT_EQ(library().Parameters().alias_for_setup, "Setup");
  EXPECT_EQ(desk().settings.gSetupAlias, "Setup");

  OpenOptions(
      [&](QWidget& dialog) {
        // This click takes the icon away, and that holds even though the dialog is left with
        // Escape, just as choosing an icon holds after Cancel.
        Click(dialog, "Label8");
        Press(dialog, Qt::Key_Escape);
      },
      "Icon file not found: " + lost);
  EXPECT_EQ(library().Parameters().app_icon_path, "");
}

TEST_F(DictionaryOptions, ANewTableMayBeBrowsedAndTransferredAndTheKeyboardReachesAll) {
  // The library has no options stored for this table id, so the result is the set of defaults for
  // a new table: browsing and transfers allowed, prompts off.
  const DictExtrasRow defaults = DictOptionsTags(library(), "999", "");
  script.Window(kDictionary, [](QWidget& dialog) {
    for (const TableOption& option : kTableOptions) {
      EXPECT_EQ(IsChecked(dialog, option.box), option.kind != TableOption::kPrompt) << option.box;
    }
    Press(dialog, "chkAdd", Qt::Key_Space);
    Press(dialog, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Find<QTabWidget>(dialog, "VSIndexTab1").currentIndex(), 0);
    // Tab goes from the application's title through the main title and the subtitle to the box,
    // three steps in all.
    Press(dialog, "txtAppTitle", Qt::Key_Tab);
    Press(dialog, Qt::Key_Tab);
    Press(dialog, Qt::Key_Tab);
    Press(dialog, Qt::Key_Space);  // Disable Title screen
    Press(dialog, Qt::Key_Return);
  });
  // The table's options come back to the caller as the result, whereas the global ones, such as
  // the disabled title, are in the library once OK is pressed.
  const std::optional<DictExtrasRow> options = DictOptionsShow(desk(), library(), defaults, "NEW");
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->browse_add);
  EXPECT_TRUE(options->browse_edit);
  EXPECT_NE(library().Parameters().disable_title, 0);

  script.Window(kDictionary, [&](QWidget& dialog) {
    const auto& tabs = Find<QTabWidget>(dialog, "VSIndexTab1");
    // With global_only set the table's page is left out, so the global options are the one page
    // there is.
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.tabText(0), "Global Options");
    Screenshot(dialog, "dictionary_global_only");
    script.Window("HelpViewer", [](QWidget& help) {
      EXPECT_EQ(TextOf(help, "lstTopics"), "Data dictionary options");
      Press(help, Qt::Key_Escape);
    });
    Press(dialog, Qt::Key_F1);
    // The help window must be gone before the next Escape, which is meant for the options dialog.
    EXPECT_TRUE(WaitFor([] { return !FindWindow("HelpViewer"); }));
    Press(dialog, Qt::Key_Escape);
  });
  // Escape gives no value, and EXPECT_FALSE on an optional asks whether it is empty.
  EXPECT_FALSE(DictOptionsShow(desk(), library(), defaults, "", /*global_only=*/true));
}

}  // namespace
}  // namespace qv::test
