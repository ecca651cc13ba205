// keyed_table DIRECTORY CONNECT: makes the empty table PEOPLE of the transfers' ten fields in a
// directory of dBASE, FoxPro or Paradox tables, with a unique index on Id (for Paradox its key,
// PEOPLE#PX), for a merge to seek on.
// The program itself makes no index but a Paradox key.

#include <fmt/format.h>

#include <cstdio>

#include "platform/database/engine.h"
#include "platform/system/error.h"

namespace {

using enum qv::db::FieldType;

void Make(const char* directory, const char* connect) {
  const qv::db::TableDef def{"PEOPLE",
                             {{"Id", kLong},
                              {"Name", kText, 30},
                              {"Street", kText, 40},
                              {"City", kText, 20},
                              {"Zip", kText, 10},
                              {"Born", kDate},
                              {"Balance", kDouble},
                              {"Quantity", kLong},
                              {"Code", kText, 4},
                              {"Note", kText, 40}},
                             {{"PrimaryKey", {{"Id"}}, true, true}}};
  qv::db::Engine engine;
  engine.OpenDatabase({directory, connect})->CreateTable(def);
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) return 2;
  try {
    Make(arguments[1], arguments[2]);
  } catch (const qv::Error& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
  }
}
