/*
 * Builds the files and tables that a test transfers between, enters them in the setup, and reads
 * back what a run left in them and in its log. A test adds a source and a destination, relates
 * them, runs the setup and then compares records, exceptions and status. Database tables share one
 * data.mdb in the home folder, while text goes through in.txt and out.txt, so a second text source
 * replaces the contents of the first.
 */
#include "main/engine/tests/run_fixture.h"

#include <fmt/format.h>

#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

// What follows the mark on each line of the text that has it.
Lines After(std::string_view mark, const std::string& text) {
  Lines found;
  for (const std::string& line : Split(text, "\r\n")) {
    // Cuts at the first mark in the line; lines without it are dropped.
    if (Contains(line, mark)) found.push_back(line.substr(line.find(mark) + mark.size()));
  }
  return found;
}

}  // namespace

bool ScriptedHost::EventTransferEnd(const SetupIdentity&, bool cancelled, int64_t records) {
  // Recorded whether or not `present` is set, so a test without a host can check it too.
  end = fmt::format("{} {}", cancelled ? "CANCELLED" : "SUCCESSFUL", records);
  return true;
}

// Tests that want the overwrite question or the closing message put a shorter command line in
// place of this one.
RunFixture::RunFixture() { services.settings.gCommandLine = "[NOCONFIRM][CLOSE]"; }

TableRow RunFixture::TextSource(const Fields& fields, std::string_view lines) {
  Lines names;
  for (const db::FieldDef& field : fields) names.push_back(field.name);
  const std::string file = home.Write("in.txt", fmt::format("{}\n{}", Join(names, ","), lines));
  return setup.AddSource(TextTable(file), fields);
}

TableRow RunFixture::TextDestination(const Fields& fields) {
  TableRow table = TextTable(home.Write("out.txt", ""));
  // With no names line and no quotes, out.txt holds bare values such as "1,Ann".
  table.first_row_fields = false;
  table.surround_char = "";
  return setup.AddDestination(table, fields);
}

TableRow RunFixture::MakeTable(std::string name, const Fields& fields, const Lines& records,
                               std::string_view key) {
  const std::string file = home / "data.mdb";
  // A second table must join the first one in data.mdb, so an existing file is opened and not made
  // anew.
  const auto database =
      IsFile(file) ? services.engine.OpenDatabase({file}) : services.engine.CreateDatabase(file);
  // Copies the name, which is moved from in the last line.
  db::TableDef def = {name, fields};
  if (!key.empty()) def.indexes = {{"PrimaryKey", db::ParseIndexFields(key), true, true}};
  database->ReplaceTable(def, [&](db::Table& table) {
    for (const std::string& record : records) {
      table.AddNew();
      for (int field = 0; const std::string& value : Split(record, "|")) {
        // "1|~" stores the text 1 in field 0 and a null in field 1.
        table.Set(field++, value == "~" ? Value::Null() : Value(value));
      }
      table.Update();
    }
  });
  return DatabaseTable(file, std::move(name));
}

TableRow RunFixture::TableSource(std::string name, const Fields& fields, const Lines& records,
                                 std::string_view key) {
  return setup.AddSource(MakeTable(std::move(name), fields, records, key), fields);
}

TableRow RunFixture::TableDestination(std::string name, const Fields& fields, const Lines& records,
                                      std::string_view key) {
  return setup.AddDestination(MakeTable(std::move(name), fields, records, key), fields);
}

TableRow RunFixture::DirectoryDestination(const std::string& connect, std::string name,
                                          const Fields& fields) {
  services.engine.OpenDatabase({home.path(), connect})->CreateTable({name, fields});
  const std::string file = name + (Contains(connect, "PARADOX") ? ".DB" : ".DBF");
  return setup.AddDestination(DatabaseTable(home.path(), file, connect), fields);
}

RelationRow RunFixture::Connect(const TableRow& from, const TableRow& to, std::string update_type,
                                const std::vector<std::pair<std::string, std::string>>& keys) {
  setup.LinkSameNames(from, to);
  return setup.Relate(from, to, std::move(update_type), keys);
}

void RunFixture::ChangeTable(const TableRow& table, const std::function<void(TableRow&)>& change) {
  // Changes the library's row, found by its id; the caller's `table` keeps its old values.
  TestRows(library).tblTables.Change({{&TableRow::table_id, table.table_id}}, change);
}

Lines RunFixture::Records(std::string_view name) { return Records(name, {home / "data.mdb"}); }

Lines RunFixture::Records(std::string_view name, const db::OpenRequest& request) {
  const auto database = services.engine.OpenDatabase(request);
  const auto table = database->OpenTable(name);
  Lines records;
  for (bool found = table->HasRecord(); found; found = table->MoveNext()) {
    Lines values;
    // Goes by the table's own definition, so a field that the setup does not know shows up as
    // well.
    for (int field = 0; field < std::ssize(table->def().fields); ++field) {
      const Value& value = table->Get(field);
      values.push_back(value.IsMissing() ? "~"
                       : value.IsDate()  ? IsoText(value.date())
                                         : value.ToText());
    }
    records.push_back(Join(values, "|"));
  }
  return records;
}

Lines RunFixture::Exceptions() const { return After("EXCEPTION,RECORD ", home.Read("QV.LOG")); }

std::string RunFixture::Status() const {
  // Turns "Completed,RECORDS TRANSFERRED:5" into "Completed 5"; the entries of several runs in one
  // log are joined by ";".
  return ReplaceAll(Join(After("STATUS:", home.Read("QV.LOG")), ";"), ",RECORDS TRANSFERRED:", " ");
}

}  // namespace qv::test
