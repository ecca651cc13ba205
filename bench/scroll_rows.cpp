// scroll_rows first|all FILE: reads a text file, or the table People of a database file, as the
// grid of a browse window does. With "all" it jumps to the end and pages back to the beginning.

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/nobody.h"
#include "main/common/connect.h"
#include "main/tables/browse/engine_rows.h"
#include "main/tables/browse/external_rows.h"
#include "main/tables/browse/row_cache.h"

namespace qv {
namespace {

constexpr int kRowsInView = 40;

std::unique_ptr<RowSource> Open(OpenTables& tables, const Path& file) {
  if (file.Extension() == "mdb") {
    const auto open = [&tables, file] {
      return tables.services().engine.OpenDatabase({file.text()});
    };
    return std::make_unique<EngineRows>(RowQuery{.open_database = open, .table = "People"});
  }
  const TableRow text{.real_name = file.FileName(),
                      .database_name = file.Parent().text(),
                      .database_connect = std::string(kTextConnect),
                      .ascii_format = "Comma Delimited",
                      .surround_char = "\"",
                      .first_row_fields = true};
  return std::make_unique<ExternalRows>(tables, ExternalView{.table = TableDescription(text)});
}

// The first field of each record is its number.
void ScrollBackFromTheEnd(RowCache& rows) {
  rows.Fetch(INT32_MAX, INT32_MAX);
  for (int64_t last = rows.source().row_count() - 1; last >= 0; last -= kRowsInView) {
    rows.Fetch(std::max<int64_t>(last - kRowsInView, 0), last);
    const ShownRow* row = rows.Find(last);
    if (!row || row->front() != std::to_string(last + 1)) Nobody::Fail("A row is out of place.");
  }
}

void Scroll(bool all, const Path& file) {
  HomeLibrary home;
  OpenTables tables(home.library);

  RowCache rows(Open(tables, file));
  if (!rows.Find(0)) Nobody::Fail("There are no rows.");
  if (all) ScrollBackFromTheEnd(rows);
}

}  // namespace
}  // namespace qv

int main(int count, char** arguments) {
  if (count != 3 || !std::getenv("QUORVEL_HOME")) return 2;
  try {
    qv::Scroll(std::string_view(arguments[1]) == "all", arguments[2]);
  } catch (const qv::Error& error) {
    qv::Nobody::Fail(error.what());
  }
}
