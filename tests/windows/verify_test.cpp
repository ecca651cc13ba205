// Verify from the editor's menu, of a setup whose tables have changed since it was designed.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using testing::ElementsAre;

class EditorVerify : public testing::Test, public ProgramFixture {
 protected:
  EditorVerify() {
    Start();
    desk().services.engine.CreateDatabase(home / "data.mdb");
    Execute("create table wide (Id integer, Name varchar(12))");
    SetupBuilder setup(library(), "WIDE");
    const std::vector<db::FieldDef> fields = {{"Id", kLong, 4}, {"Name", kText, 12}};
    source = setup.AddSource(DatabaseTable(home / "data.mdb", "wide"), fields);
    setup.AddDestination(DatabaseTable(home / "data.mdb", "copy"), fields);
  }

  // By another program, as a table changes behind a setup's back.
  void Execute(const std::string& sql) { OutputOf({"sqlite3", home / "data.mdb", sql}); }

  std::vector<std::string> SourceFields() {
    std::vector<std::string> names;
    for (const FieldRow& row : library().FieldsOf(source)) names.push_back(row.field_name);
    return names;
  }

  TableRow source;
  Script script;
};

// Once the row of the long name failed with the engine's number, and took the others with it.
TEST_F(EditorVerify, AddsTheNewFieldsAndNamesOneWhoseNameIsTooLongToKeep) {
  const std::string long_name(65, 'L');
  Execute(fmt::format("alter table wide add column {} varchar(4)", long_name));
  Execute("alter table wide add column Extra varchar(4)");

  script.Window("qvSetUpDlg",
                [](QWidget& dialog) { DoubleClick(dialog, "lstSetupNames", "WIDE"); });
  Click(main_window(), "mnuOpen");
  script.Box("names longer than 64 characters, and cannot be added to the Setup:\r" + long_name)
      .Box("Verify complete.");
  Click(main_window(), "mnuVerifySetup");
  EXPECT_TRUE(script.done());
  EXPECT_THAT(SourceFields(), ElementsAre("[Id]", "[Name]", "[Extra]"));
}

}  // namespace
}  // namespace qv::test
