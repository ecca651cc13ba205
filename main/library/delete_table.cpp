#include "main/library/delete_table.h"

#include <fmt/format.h>

#include <string>

#include "main/library/field_rows.h"
#include "main/library/library_writes.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void DeleteRows(Library& library, const TableRow& table) {
  db::Transaction transaction(library.services().engine);
  for (const auto end : {&RelationRow::table_id1, &RelationRow::table_id2}) {
    Writable(library).tblRelationships.DeleteWhere(
        {{&RelationRow::setup_id, table.setup_id}, {end, table.table_id}});
  }
  for (const FieldRow& field : library.FieldsOf(table)) {
    SetupFieldRemove(library, table.side(), field);
  }
  SetupFieldOrderFix(library, table.setup_id, table.side());

  if (table.setup_id != kDictionaryId) Writable(library).tblDeletedTables.Add(table);
  Writable(library).tblTables.DeleteWhere({{&TableRow::table_id, table.table_id}});
  Writable(library).tblSetupHeader.Change(
      {{&SetupRow::setup_id, table.setup_id}, {&SetupRow::source_table_id, table.table_id}},
      [](SetupRow& header) { header.source_table_id.clear(); });
  transaction.Commit();
}

}  // namespace

bool DeleteTable(Library& library, const TableRow& table) {
  User& user = library.services().user;
  const std::string owner =
      table.setup_id == kDictionaryId ? "dictionary" : library.services().settings.gSetupAlias;
  const Box question{
      .text = fmt::format("Delete table '{}' from {}?", Upper(table.table_alias), owner),
      .icon = Icon::kQuestion,
      .title = "Confirm",
      .buttons = Buttons::kYesNo,
      .default_button = 1};
  if (user.Ask(question) != Answer::kYes) return false;

  const Hourglass hourglass(user);
  user.SetStatusLine("Deleting table from " + owner + "...");
  const ScopeExit ready([&] { user.SetStatusLine("Ready"); });
  DeleteRows(library, table);
  return true;
}

}  // namespace qv
