// A library with one setup in it, real files to transfer between, and a host that a test scripts.

#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main/engine/run.h"
#include "main/tables/opening/open_tables.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {

using Fields = std::vector<db::FieldDef>;
using Lines = std::vector<std::string>;

inline db::FieldDef Text(std::string name, int size = 40) {
  return {std::move(name), db::FieldType::kText, size};
}
inline db::FieldDef Typed(std::string name, db::FieldType type) {
  return {std::move(name), type, db::FieldTypeSize(type, 0)};
}
inline db::FieldDef Long(std::string name) { return Typed(std::move(name), db::FieldType::kLong); }

// There is no host until a test sets `present`.
struct ScriptedHost : HostEvents {
  bool HasHost() const override { return present; }
  bool EventTransferStart(const TransferIdentity&) override { return on_start(); }
  bool EventTransferInit(const TransferIdentity&) override { return on_init(); }
  RowAnswer EventTransferRow() override { return on_row(); }
  bool EventEvalFunction(const FunctionCall& call, const Value&) override { return on_call(call); }
  int EventInvalidData(const InvalidData& data, const Value&) override { return on_invalid(data); }
  bool EventTransferDataRequest(const DataRequest& request) override {
    return on_request(request.record);
  }
  bool EventTransferEnd(const SetupIdentity&, bool cancelled, int64_t records) override;

  bool present = false;
  std::function<bool()> on_start = [] { return true; };
  std::function<bool()> on_init = [] { return true; };
  std::function<RowAnswer()> on_row = [] { return RowAnswer::kGoOn; };
  std::function<bool(const FunctionCall&)> on_call = [](auto&) { return true; };
  std::function<int(const InvalidData&)> on_invalid = [](auto&) { return 0; };
  std::function<bool(int64_t)> on_request = [](int64_t) { return true; };
  std::string end;  // "SUCCESSFUL 3" or "CANCELLED 1"
};

struct RunFixture {
  RunFixture();

  // A comma-delimited file with a names line, which `lines` need not have.
  TableRow TextSource(const Fields& fields, std::string_view lines);
  TableRow TextDestination(const Fields& fields);
  // Tables of data.mdb. The records are written as Records gives them; `key` is the primary key.
  TableRow TableSource(std::string name, const Fields& fields, const Lines& records,
                       std::string_view key = {});
  TableRow TableDestination(std::string name, const Fields& fields, const Lines& records = {},
                            std::string_view key = {});
  // An empty table of a directory driver, such as "DBASE IV;", in the home.
  TableRow DirectoryDestination(const std::string& connect, std::string name, const Fields& fields);
  // Links the fields of the same names and relates the tables.
  RelationRow Connect(const TableRow& from, const TableRow& to, std::string update_type = "A",
                      const std::vector<std::pair<std::string, std::string>>& keys = {});
  void ChangeTable(const TableRow& table, const std::function<void(TableRow&)>& change);

  bool Go() { return run.ImportExport(setup.id()); }

  // The values of each record joined by "|", with "~" for a null and dates as ISO text.
  Lines Records(std::string_view table);
  Lines Records(std::string_view table, const db::OpenRequest& database);
  // The EXCEPTION lines of the log from the record's number on, and what follows "STATUS:".
  Lines Exceptions() const;
  std::string Status() const;

  ScriptedHost host;
  LibraryFixture world{&host};
  TempDir& home = world.home;
  ScriptedUser& user = world.user;
  Services& services = world.services;
  Library& library = world.library;
  OpenTables tables{library};
  qv::Run run{tables};
  SetupBuilder setup{library, "TEST"};

 private:
  TableRow MakeTable(std::string name, const Fields& fields, const Lines& records,
                     std::string_view key);
};

}  // namespace qv::test
