// Running a stored setup from its start to its end.

#pragma once

#include <string_view>

#include "main/engine/field_map.h"
#include "main/engine/lookup_lists.h"

namespace qv {

class OpenTables;
class RunContext;
class TransferTable;

// One lives for the whole program and carries out one run at a time.
class Run {
 public:
  explicit Run(OpenTables& tables) : tables_(tables) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Everything is reported to the Transfer window, the user, QV.LOG and the host, and nothing is
  // thrown. True when the run completed, as one does whose source has no records.
  bool ImportExport(std::string_view setup_id);

  // After a look-up list was edited or another library opened: the next run reads them again.
  void MarkLookupsStale() { lookups_stale_ = true; }

  // The fields of the current run, from TRANSFERINIT to TRANSFEREND; there are none otherwise.
  FieldMap& fields() { return fields_; }

  // Puts a value of the host's into the record that is being written, and logs what is lost of it.
  void StoreValue(TransferTable& table, std::string_view field, const Value& value);
  // Logs a value of a field that the host is sent as it arrives there, without the characters that
  // its message cannot hold.
  void LogSentToHost(std::string_view field_alias, std::string_view value,
                     std::string_view received);

 private:
  void RefreshLookups();

  OpenTables& tables_;
  RunContext* current_ = nullptr;
  FieldMap fields_;
  LookupLists lookups_;
  bool lookups_stale_ = true;
};

}  // namespace qv
