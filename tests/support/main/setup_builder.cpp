/*
 * Builds the rows of one setup and stores them through TestRows. The constructor takes a new id
 * and adds the header; later calls hang tables, fields, links, relations and conditions on that
 * id. Field finds a stored row by table and alias, so a table has to be added before its fields
 * are linked, related, formatted or tested. The TableRow that AddSource or AddDestination returns,
 * not the one passed in, carries the table_id that these calls need.
 */
#include "tests/support/main/setup_builder.h"

#include <fmt/format.h>

#include <utility>

#include "main/common/connect.h"
#include "main/library/field_rows.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {

TableRow TextTable(const Path& file) {
  return {.table_name = file.Stem(),
          .real_name = file.FileName(),
          .database_name = file.Parent().text(),
          .database_connect = std::string(kTextConnect),
          .ascii_format = "Comma Delimited",
          .field_delimiter = ",",
          .surround_char = "\"",
          .first_row_fields = true,
          .date_format = "yyyy-mm-dd",
          .date_delimiter = "-"};
}

TableRow DatabaseTable(std::string database, std::string name, std::string connect) {
  // Initialisers run in the order written, so table_name reads the name before real_name moves it
  // away.
  return {.table_name = Path(name).Stem(),
          .real_name = std::move(name),
          .database_name = std::move(database),
          .database_connect = std::move(connect)};
}

SetupBuilder::SetupBuilder(Library& library, std::string name, std::string transfer_type)
    : library_(library), id_(library.NewSetupId()) {
  TestRows(library_).tblSetupHeader.Add({.setup_id = id_,
                                         .setup_name = std::move(name),
                                         .transfer_type = std::move(transfer_type),
                                         .runtime_browse = true,
                                         .runtime_browse_modify = true,
                                         .version = library.services().settings.gVersion});
}

TableRow SetupBuilder::AddSource(TableRow table, const std::vector<db::FieldDef>& fields) {
  table = AddTable(std::move(table), fields);
  ChangeHeader([&](SetupRow& setup) {
    // Only an empty id is filled, so a second source leaves the first as the primary one.
    if (setup.source_table_id.empty()) setup.source_table_id = table.table_id;
  });
  return table;
}

TableRow SetupBuilder::AddDestination(TableRow table, const std::vector<db::FieldDef>& fields) {
  // Set before AddTable, which stores the flag with the row and chooses the detail table by the
  // row's side.
  table.destination_table = true;
  return AddTable(std::move(table), fields);
}

// Issues the table's id, fills in a missing alias and driver name, then adds the fields, all under
// one transaction. A table_id, setup_id or expanded that the caller set is overwritten.
TableRow SetupBuilder::AddTable(TableRow table, const std::vector<db::FieldDef>& fields) {
  db::Transaction transaction(library_.services().engine);
  table.table_id = library_.NewTableId();
  table.setup_id = id_;
  table.expanded = true;
  if (table.table_alias.empty()) table.table_alias = table.table_name;
  if (table.connect_name.empty()) {
    // When no driver is found for the connection, the name is that of a default DriverRow.
    table.connect_name =
        library_.DriverFor(table.database_connect).value_or(DriverRow()).driver_name;
  }
  table = TestRows(library_).tblTables.Add(std::move(table));
  for (int position = 0; const db::FieldDef& field : fields) {
    FieldRow row = SetupFieldAdd(library_, table, field);
    // Positions count from 0 in the order of the fields given, so three fields get 0, 1 and 2.
    row.physical_order = position++;
    TestRows(library_).Detail(table.side()).Save(row);
  }
  transaction.Commit();
  return table;
}

FieldRow SetupBuilder::AddCalculated(const TableRow& source, std::string alias,
                                     std::string expression) {
  // The expression takes the place of the field name, so it is the alias that Field finds this row
  // by.
  return TestRows(library_).tblSourceDetail.Add(
      {.setup_id = id_,
       .table_id = source.table_id,
       .field_order = IssueFieldOrder(library_, id_, Side::kSource),
       .field_name = std::move(expression),
       .field_alias = std::move(alias),
       .field_size = 255,
       .include = true,
       .calculated = true,
       .must_format = true});
}

FieldRow SetupBuilder::Field(const TableRow& table, std::string_view alias) const {
  return library_.Detail(table.side())
      .Get({{&FieldRow::setup_id, id_},
            {&FieldRow::table_id, table.table_id},
            {&FieldRow::field_alias, alias}});
}

void SetupBuilder::Link(const TableRow& source, std::string_view field, const TableRow& destination,
                        std::string_view destination_field) {
  // The link is kept on the source row alone, so linking the same field again replaces its earlier
  // target.
  FieldRow row = Field(source, field);
  row.linked_table_id = destination.table_id;
  row.linked_field_alias = Field(destination, destination_field).field_alias;
  TestRows(library_).tblSourceDetail.Save(row);
}

void SetupBuilder::LinkSameNames(const TableRow& source, const TableRow& destination) {
  const std::vector<FieldRow> targets = library_.FieldsOf(destination);
  for (const FieldRow& field : library_.FieldsOf(source)) {
    for (const FieldRow& target : targets) {
      // Case does not count: id links to ID. A source field without a match stays as it was, and
      // of several matches the last one wins.
      if (!EqualsNoCase(field.field_alias, target.field_alias)) continue;
      Link(source, field.field_alias, destination, target.field_alias);
    }
  }
}

// Keys are stored as field orders, not aliases, with both lists in the same sequence. If two keys
// have orders 1 and 2 in the driving table and 4 and 5 in the related one, the lists are [1],[2]
// and [4],[5].
RelationRow SetupBuilder::Relate(const TableRow& driving, const TableRow& related,
                                 std::string update_type,
                                 const std::vector<std::pair<std::string, std::string>>& keys,
                                 std::string index) {
  std::vector<std::string> driving_keys;
  std::vector<std::string> related_keys;
  for (const auto& [driving_alias, related_alias] : keys) {
    driving_keys.push_back(fmt::format("[{}]", Field(driving, driving_alias).field_order));
    related_keys.push_back(fmt::format("[{}]", Field(related, related_alias).field_order));
  }
  // A relation without keys stores no index, neither the default PrimaryKey nor one that the
  // caller named.
  if (keys.empty()) index.clear();
  int order = 0;
  // The header counts the relations, and the raised count becomes the order number: after two
  // relations the next gets 3.
  ChangeHeader([&](SetupRow& setup) { order = ++setup.num_relations; });
  return TestRows(library_).tblRelationships.Add({.setup_id = id_,
                                                  .table_id1 = driving.table_id,
                                                  .table_id2 = related.table_id,
                                                  .field_order1 = Join(driving_keys, ","),
                                                  .field_order2 = Join(related_keys, ","),
                                                  .update_type = std::move(update_type),
                                                  .order_num = order,
                                                  .index_tag = index,
                                                  .index_name = index});
}

void SetupBuilder::Format(const TableRow& source, std::string_view field,
                          const std::function<void(FieldRow&)>& options) {
  FieldRow row = Field(source, field);
  // Set before options runs, so that options may clear it again.
  row.must_format = true;
  options(row);
  TestRows(library_).tblSourceDetail.Save(row);
}

void SetupBuilder::ChangeHeader(const std::function<void(SetupRow&)>& change) {
  TestRows(library_).tblSetupHeader.Change({{&SetupRow::setup_id, id_}}, change);
}

std::string SetupBuilder::AddCondition(const TableRow& table, std::string_view field,
                                       std::string comparison, std::string literal) {
  // Each call makes a condition of its own with a fresh id, so its single term has order 1.
  return TestRows(library_)
      .tblConditions
      .Add({.setup_id = id_,
            .condition_id = library_.NewConditionId(),
            .condition_order = 1,
            .table_id = table.table_id,
            .field_order = Field(table, field).field_order,
            .comparison = std::move(comparison),
            .field_value = std::move(literal),
            .literal = true,
            .destn_field1 = table.destination_table})
      .condition_id;
}

}  // namespace qv::test
