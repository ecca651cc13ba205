// server_append SOURCE TARGET.DSN: appends the table People of a database file to its namesake on
// a server, record by record and with the commits of a transfer.

#include <fmt/format.h>

#include <cstdio>

#include "platform/database/engine.h"
#include "platform/system/error.h"

namespace {

constexpr int kRecordsPerCommit = 449;

void Append(const char* source_file, const char* data_source) {
  qv::db::Engine engine;
  const auto source = engine.OpenDatabase({source_file});
  const auto server = engine.OpenDatabase({data_source, "ODBC;"});
  const auto from = source->OpenTable("People");
  const auto to = server->OpenTable("People");
  while (from->HasRecord()) {
    qv::db::Transaction transaction(engine);
    for (int n = 0; n < kRecordsPerCommit && from->HasRecord(); ++n, from->MoveNext()) {
      to->AddNew();
      for (int i = 0; i < std::ssize(from->def().fields); ++i) to->Set(i, from->Get(i));
      to->Update();
    }
    transaction.Commit();
  }
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) return 2;
  try {
    Append(arguments[1], arguments[2]);
  } catch (const qv::Error& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
  }
}
