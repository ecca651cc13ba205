#include "main/tables/opening/open_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "main/tables/opening/table_opening.h"
#include "main/tables/table/same_table.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kTableIdNotFound = 40501;

void Override(std::string& text, const std::string& by) {
  if (!by.empty()) text = by;
}

}  // namespace

OpenTables::OpenTables(Library& library) : library_(library), databases_(library.services()) {}

std::shared_ptr<db::Database> OpenTables::DatabaseOf(const TableLocation& table) {
  std::shared_ptr<db::Database> database = databases_.OpenDatabase(table.database, table.connect);
  if (!database) throw Abandoned();
  return database;
}

TransferTable* OpenTables::qvOpenTable(std::string_view table_id, OpenAs role) {
  TransferTable* opened = nullptr;
  services().Attempt("Opentable", [&] { opened = Open(table_id, role); });
  return opened;
}

TransferTable* OpenTables::Open(std::string_view table_id, OpenAs role) {
  TransferTable* table = FindOpen(table_id);
  if (table && role != OpenAs::kSourceQuery) return table;

  const TableRow row = OverriddenRow(table_id, role);
  const bool primary_source = role != OpenAs::kTable;
  if (!table) table = gTableDef.emplace_back(OpenLibraryTable(*this, row, primary_source)).get();
  if (role == OpenAs::kSourceQuery) QuerySource(*this, row, *table);
  return table;
}

TableRow OpenTables::OverriddenRow(std::string_view table_id, OpenAs role) {
  std::optional<TableRow> row = table_id.empty() ? std::nullopt : library_.FindTable(table_id);
  if (!row) {
    services().ReportError(
        "OpenTable", Error(kTableIdNotFound, fmt::format("Table ID not found: '{}'", table_id)));
    throw Abandoned();
  }
  if (const TablePromptEntry* prompt = FindPrompt(row->table_alias)) {
    Override(row->table_name, prompt->TableName);
    Override(row->real_name, prompt->RealName);
    Override(row->database_name, prompt->DatabaseName);
    if (!prompt->Connect.empty()) row->database_connect = ConnectOfDriver(prompt->Connect);
  }
  if (role != OpenAs::kTable) {
    Override(row->table_order, overrides.sort);
    row->delete_after_update = overrides.record_delete.value_or(row->delete_after_update);
  }
  if (row->real_name.empty()) row->real_name = row->table_name;
  return *row;
}

std::string OpenTables::ConnectOfDriver(const std::string& name) const {
  if (const auto driver = library_.tblDrivers.Find({{&DriverRow::driver_name, name}})) {
    return driver->driver_connect;
  }
  services().user.ShowMessage(fmt::format("Connectname '{}' is invalid.", name), Icon::kExclamation,
                              "Error");
  throw Abandoned();
}

std::unique_ptr<TransferTable> OpenTables::OpenForReading(const TableDescription& table,
                                                          FieldHeader fields) {
  std::unique_ptr<TransferTable> opened;
  services().Attempt("Opentable", [&] { opened = OpenReader(*this, table, fields); });
  return opened;
}

TransferTable* OpenTables::FindOpen(std::string_view table_id) const {
  for (const auto& table : gTableDef) {
    if (table->InUse() && table->description().TableId == table_id) return table.get();
  }
  return nullptr;
}

bool OpenTables::MakeDestinationsDurable() {
  bool durable = true;
  for (const auto& table : gTableDef) durable &= table->MakeDurable();
  return durable;
}

std::optional<std::string> OpenTables::MovedDestination() const {
  for (const auto& table : gTableDef) {
    if (!table->InUse() || !table->description().IsDestination) continue;
    if (std::optional<std::string> moved = table->MovedFile()) return moved;
  }
  return std::nullopt;
}

bool OpenTables::WriteOutDestinations() {
  bool written = true;
  for (const auto& table : gTableDef) written &= table->WriteOut();
  return written;
}

void OpenTables::KeepWrittenOut() {
  for (const auto& table : gTableDef) table->KeepWrittenOut();
}

bool OpenTables::dvCloseTable(const TableLocation& location) {
  AnnounceClosing();
  bool closed = false;
  for (const auto& table : gTableDef) {
    if (!table->InUse() || !IsSameTable(table->description().location(), location)) continue;
    table->Close();
    closed = true;
  }
  return closed;
}

void OpenTables::dvCloseFiles() {
  AnnounceClosing();
  std::exception_ptr first_failure;
  for (const auto& table : gTableDef) {
    try {
      table->Close();
    } catch (const std::exception&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  gTableDef.clear();
  // A table that could not be put in order, its indexes rebuilt and its journal gone, is a failure
  // of the run or the dialog that wrote it.
  try {
    databases_.SyncAll();
  } catch (const std::exception&) {
    if (!first_failure) first_failure = std::current_exception();
  }
  databases_.CloseAll();
  if (first_failure) std::rethrow_exception(first_failure);
}

std::shared_ptr<void> OpenTables::WhenClosing(std::function<void()> let_go) {
  std::erase_if(closing_listeners_, [](const auto& listener) { return listener.expired(); });
  auto listener = std::make_shared<std::function<void()>>(std::move(let_go));
  closing_listeners_.push_back(listener);
  return listener;
}

void OpenTables::AnnounceClosing() const {
  for (const auto& listener : closing_listeners_) {
    if (const auto let_go = listener.lock()) (*let_go)();
  }
}

TablePromptEntry* OpenTables::FindPrompt(std::string_view table_alias) {
  const auto found = std::ranges::find_if(gTablePrompts, [&](const TablePromptEntry& prompt) {
    return EqualsNoCase(Trim(prompt.TableAlias), Trim(table_alias));
  });
  return found == gTablePrompts.end() ? nullptr : &*found;
}

TablePromptEntry& OpenTables::PromptFor(std::string_view table_alias) {
  if (TablePromptEntry* prompt = FindPrompt(table_alias)) return *prompt;
  return gTablePrompts.emplace_back(TablePromptEntry{.TableAlias = Upper(table_alias)});
}

void OpenTables::ForgetOverrides() {
  gTablePrompts.clear();
  overrides = {};
}

}  // namespace qv
