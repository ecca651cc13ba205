// Changes to a setup's header row, each named for what the user or a run did. Each is all or
// nothing, and its failure is the engine's Error.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/library/library.h"

namespace qv {

// A new setup takes its name, its version and the options that a new one starts with, and the
// place of an unsaved one that was left behind under the same name.
void NameNewSetup(Library& library, std::string_view setup_id, const std::string& name,
                  std::string_view version);

// The copy of a read-only setup may be changed.
void MakeSetupWritable(Library& library, std::string_view setup_id);

// A header without a name is what an interrupted new setup left behind.
void DeleteUnnamedSetups(Library& library);

// The header names the setup's primary source again.
void StorePrimarySource(Library& library, std::string_view setup_id, std::string_view table_id);

// The first and last record of the primary source that a run reads, 0 for no limit.
void StoreRecordScope(Library& library, std::string_view setup_id, int from_row, int to_row);

// The dialogs of a table store into the header before its setup is saved. False when the setup
// had one already; what was provided goes again with DeleteSetupHeader.
bool ProvideSetupHeader(Library& library, std::string_view setup_id, bool unsaved);
void DeleteSetupHeader(Library& library, std::string_view setup_id);

// What a saved table structure makes of its setup.
struct TransferKind {
  bool dictionary = false;  // the setup is the data dictionary, and takes its name
  std::string transfer_type;
  std::string source_table_id;
  std::optional<bool> existing_export_destn;  // none: as it was
};
void StoreTransferKind(Library& library, std::string_view setup_id, const TransferKind& kind);

}  // namespace qv
