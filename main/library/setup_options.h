// The options of a setup that are neither tables nor fields, with the two that hold for every
// setup: what the Configuration Options dialog shows and stores.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/library/library.h"

namespace qv {

struct SetupOptions {
  // Programs before and after, duplicates, verification, read-only use and the sorting of fields.
  // None for a setup that has no header yet, whose options cannot be stored.
  std::optional<SetupRow> header;
  bool delete_after_update = false;  // of the primary source's records
  bool may_delete = true;            // false where the primary source is a text file or worksheet
  bool disallow_nulls = false;       // in the destination fields of every setup
  std::string runtime_title;         // of the Transfer window
};

// A program that is not named yet is waited for, so that one named later is, unless the user says
// otherwise. `delete_after_update` and `source_connect` are the caller's, whose primary source may
// not be stored yet.
SetupOptions ReadSetupOptions(const Library& library, std::string_view setup_id,
                              bool delete_after_update, std::string_view source_connect);

// The library's part in one transaction, and then the INI file's.
void StoreSetupOptions(Library& library, const SetupOptions& options);

}  // namespace qv
