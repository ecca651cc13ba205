// map_fields make|open|link: a setup of 1,200 fields on each side, in the library of the home.
// "make" stores it, "open" fills the lists and the link grid of its Field Mapping window as they
// are filled when the window opens, and "link" links all its fields of the same names.

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "bench/nobody.h"
#include "main/dialogs/setup_outline.h"
#include "main/library/copy_setup.h"
#include "main/library/field_rows.h"
#include "main/library/links.h"
#include "main/library/setup_changes.h"
#include "main/library/table_changes.h"
#include "platform/forms/outline.h"

namespace qv {
namespace {

constexpr int kFields = 1200;
constexpr char kSetupName[] = "WIDE";

TableRow AddTable(Library& library, const std::string& setup_id, Side side) {
  const std::string name = side == Side::kSource ? "PEOPLE" : "CUSTOMERS";
  const TableRow table{.table_id = library.NewTableId(),
                       .setup_id = setup_id,
                       .real_name = name,
                       .table_alias = name,
                       .destination_table = side == Side::kDestination,
                       .expanded = true};
  StoreTableDefinition(library, table, std::nullopt);
  // Each field as the editor adds it, numbered from 1 in its order.
  for (int order = 1; order <= kFields; ++order) {
    SetupFieldAdd(library, table, {fmt::format("FIELD{:04}", order), db::FieldType::kText, 20});
  }
  return table;
}

void Make(Library& library) {
  const std::string id = library.NewSetupId();
  ProvideSetupHeader(library, id, /*unsaved=*/false);
  const TableRow source = AddTable(library, id, Side::kSource);
  AddTable(library, id, Side::kDestination);
  StoreTransferKind(library, id, {.transfer_type = "I", .source_table_id = source.table_id});
  NameSetup(library, id, kSetupName);
}

void Open(Library& library, const SetupRow& setup) {
  ui::Outline sources("Outline1", "OUTLINE1");
  ui::Outline destinations("Outline2", "OUTLINE2");
  OutlineRefresh(library, setup.setup_id, Side::kSource, sources);
  OutlineRefresh(library, setup.setup_id, Side::kDestination, destinations);
  if (sources.Count() != kFields + 1 || destinations.Count() != kFields + 1) {
    Nobody::Fail("The lists are not full.");
  }
  LinkedFields(library, setup);
}

void Link(Library& library, const SetupRow& setup) {
  const std::vector<TableRow> tables = library.TablesOf(setup.setup_id);
  LinkMatchingFields(library, tables.at(0), tables.at(1));
  if (std::ssize(LinkedFields(library, setup)) != kFields) Nobody::Fail("A field is not linked.");
}

void Run(std::string_view work) {
  HomeLibrary home;
  Library& library = home.library;
  if (work == "make") return Make(library);

  const std::optional<SetupRow> setup =
      library.tblSetupHeader.Find({{&SetupRow::setup_name, kSetupName}});
  if (!setup) Nobody::Fail("There is no setup to open.");
  work == "open" ? Open(library, *setup) : Link(library, *setup);
}

}  // namespace
}  // namespace qv

int main(int count, char** arguments) {
  if (count != 2 || !std::getenv("QUORVEL_HOME")) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(count, arguments);
  try {
    qv::Run(arguments[1]);
  } catch (const qv::Error& error) {
    qv::Nobody::Fail(error.what());
  }
}
