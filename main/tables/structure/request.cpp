#include "main/tables/structure/request.h"

namespace qv {

StructureTable AsRequested(const TableRow& row) {
  return {.table = {.driver_name = row.connect_name,
                    .location = row.location(),
                    .text_format = row.ascii_format,
                    .manual_update = row.manual_update},
          .table_id = row.table_id,
          .alias = row.table_alias,
          .dict_table_id = row.dict_table_id};
}

std::optional<StructureRequest> RequestToModify(const Library& library, std::string_view table_id,
                                                std::string_view destination_id, bool at_run_time) {
  using enum StructureRequest::Transfer;
  using enum StructureRequest::Sides;
  User& user = library.services().user;
  const std::optional<TableRow> table = library.FindTable(table_id);
  if (!table) {
    user.ShowMessage("Please define a table first.");
    return std::nullopt;
  }
  const SetupRow setup = library.tblSetupHeader.Get({{&SetupRow::setup_id, table->setup_id}});
  const bool of_source = table->side() == Side::kSource;
  const auto source = of_source ? table : library.FindTable(setup.source_table_id);
  const auto destination = of_source ? library.FindTable(destination_id) : table;
  if (!source) {
    user.ShowMessage("Please insert a source table first.");
    return std::nullopt;
  }

  StructureRequest request{.setup_id = setup.setup_id,
                           .transfer = setup.setup_id == kDictionaryId ? kDictionary
                                       : setup.IsExport()              ? kExport
                                                                       : kImport,
                           .master = table->side(),
                           .mode = of_source ? kSource : kDestination,
                           .source = AsRequested(*source),
                           .edit_mode = true,
                           .at_run_time = at_run_time};
  if (destination) request.destination = AsRequested(*destination);
  request.destination.table.existing_destination = setup.existing_export_destn;
  return request;
}

}  // namespace qv
