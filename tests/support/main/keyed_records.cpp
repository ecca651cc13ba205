/*
 * Fills a table with pairs of id and name, and gets such pairs back from a table or a text as a
 * set, so two results compare equal whatever order their rows came in. Columns 0 and 1 must be the
 * id and the name.
 */
#include "tests/support/main/keyed_records.h"

#include <memory>

#include "platform/database/table.h"
#include "platform/system/text.h"

namespace qv::test {

void FillKeyedTable(db::Engine& engine, db::Database& database, const std::string& table,
                    const std::vector<db::FieldDef>& fields, const Records& records) {
  if (database.HasTable(table)) database.DeleteTable(table);
  database.CreateTable({table, fields, {{"PrimaryKey", {{fields.at(0).name}}, true, true}}});
  db::Transaction transaction(engine);
  const std::unique_ptr<db::Table> open = database.OpenTable(table);
  for (const auto& [id, name] : records) {
    open->AddNew();
    open->Set(0, id);
    open->Set(1, name);
    open->Update();
  }
  transaction.Commit();
}

Records KeyedRecords(db::Database& database, const std::string& table) {
  Records records;
  const std::unique_ptr<db::Table> open = database.OpenTable(table);
  for (bool found = open->MoveFirst(); found; found = open->MoveNext()) {
    records.emplace(open->Get(0).integer(), open->Get(1).text());
  }
  return records;
}

Records KeyedRecordsOfText(std::string_view text) {
  Records records;
  for (const std::string& line : Split(text, "\r\n")) {
    const std::vector<std::string> fields = Split(line, ",");
    if (fields.size() != 2 || fields[0] == "\"ID\"") continue;
    records.emplace(std::stoll(fields[0]), ReplaceAll(fields[1], "\"", ""));
  }
  return records;
}

}  // namespace qv::test
