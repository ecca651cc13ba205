/*
 * Edits a setup's header row through the library's write access. Changes to an existing row go
 * through ChangeHeader, which picks the row by setup id and lets a lambda alter its fields; adding
 * and deleting headers go straight to the table. NameNewSetup alone opens a transaction, because
 * it may delete another setup's rows before it changes the header.
 */
#include "main/library/setup_changes.h"

#include <functional>
#include <string>

#include "main/library/library_writes.h"

namespace qv {
namespace {

void ChangeHeader(Library& library, std::string_view setup_id,
                  const std::function<void(SetupRow&)>& change) {
  // The callers' lambdas capture their arguments by reference, so `change` has to run before this
  // returns and must not be kept.
  Writable(library).tblSetupHeader.Change({{&SetupRow::setup_id, setup_id}}, change);
}

}  // namespace

void NameNewSetup(Library& library, std::string_view setup_id, const std::string& name,
                  std::string_view version) {
  // Spans the deletion and the naming, so a failure before Commit brings the deleted rows back.
  db::Transaction transaction(library.services().engine);
  // This must come before the new header is named: afterwards a search by the same name could find
  // the new setup and delete it.
  if (const auto left_behind = library.tblSetupHeader.Find({{&SetupRow::setup_name, name}})) {
    library.services().user.SetStatusLine("One Moment...");
    library.SetupDeleteRows(left_behind->setup_id);
  }
  ChangeHeader(library, setup_id, [&](SetupRow& header) {
    header.setup_name = name;
    header.unsaved = true;
    header.verify_setup = header.runtime_browse = header.runtime_browse_modify = true;
    header.version = std::string(version);
  });
  transaction.Commit();
}

void MakeSetupWritable(Library& library, std::string_view setup_id) {
  ChangeHeader(library, setup_id, [](SetupRow& header) { header.read_only = false; });
}

void DeleteUnnamedSetups(Library& library) {
  // The condition holds no setup id, so one call clears the unnamed headers of the whole library,
  // including that of a setup still waiting for its name.
  Writable(library).tblSetupHeader.DeleteWhere({{&SetupRow::setup_name, ""}});
}

void StorePrimarySource(Library& library, std::string_view setup_id, std::string_view table_id) {
  ChangeHeader(library, setup_id,
               [&](SetupRow& header) { header.source_table_id = std::string(table_id); });
}

void StoreRecordScope(Library& library, std::string_view setup_id, int from_row, int to_row) {
  ChangeHeader(library, setup_id, [&](SetupRow& header) {
    header.from_row = from_row;
    header.to_row = to_row;
  });
}

bool ProvideSetupHeader(Library& library, std::string_view setup_id, bool unsaved) {
  // An existing header stays as it is and `unsaved` is ignored. A caller that gets false has
  // nothing of its own to take back.
  if (library.FindSetup(setup_id)) return false;
  Writable(library).tblSetupHeader.Add({.setup_id = std::string(setup_id), .unsaved = unsaved});
  return true;
}

void DeleteSetupHeader(Library& library, std::string_view setup_id) {
  Writable(library).tblSetupHeader.DeleteWhere({{&SetupRow::setup_id, setup_id}});
}

void StoreTransferKind(Library& library, std::string_view setup_id, const TransferKind& kind) {
  ChangeHeader(library, setup_id, [&](SetupRow& header) {
    if (kind.dictionary) header.setup_name = kDictionaryName;
    // These two are overwritten without a test, so an empty string in `kind` clears what was
    // stored.
    header.transfer_type = kind.transfer_type;
    header.source_table_id = kind.source_table_id;
    // Falls back to the header's own value: a stored true stays true when `kind` holds none, and
    // turns false only when it holds false.
    header.existing_export_destn =
        kind.existing_export_destn.value_or(header.existing_export_destn);
  });
}

}  // namespace qv
