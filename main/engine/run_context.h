// What the stages of one run share, and the ways in which each of them can fail or end the run.

#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "main/engine/field_map.h"
#include "main/engine/lookup_lists.h"
#include "main/engine/run_state.h"
#include "main/engine/transfer_log.h"
#include "main/library/library.h"
#include "main/tables/opening/open_tables.h"

namespace qv {

// Ends the run as cancelled, from any depth. The record in hand is not written.
struct RunCancelled {
  std::string message;  // for the log
};

// What a question that was not answered does to the run.
RunCancelled Unanswered(const User& user);

// Tells the user why, and cancels the run.
[[noreturn]] void RefuseRun(User& user, const std::string& message, Icon icon = Icon::kStop);
// For fields that refer to one that is not there, or to themselves.
[[noreturn]] void RefuseCorruptedSetup(Services& services);
// For a failure that cannot be retried or ignored. The second also throws what the first answers.
RunCancelled ReportFailure(Services& services, std::string_view label,
                           const std::exception& failure);
[[noreturn]] void FailRun(Services& services, std::string_view label, const Error& error);

// What has been found out about the record in hand.
struct RecordMarks {
  bool skipped = false;     // it is not to be written
  bool incomplete = false;  // some of it did not arrive, so its source record must stay
};

class RunContext {
 public:
  RunContext(OpenTables& tables, FieldMap& fields, const LookupLists& lookups)
      : tables(tables), fields(fields), lookups(lookups) {}

  // One step of the work on a record, as Services::Step has it. The label of a failure names the
  // record, and a failure that is ignored is logged. A step that succeeds costs nothing extra.
  template <class Action>
  bool Step(std::string_view routine, Action&& action, int stage = 0) {
    try {
      action();
      return true;
    } catch (const std::exception&) {
      return Recover(routine, std::current_exception(), action, stage);
    }
  }
  // "ImportExport: (Record 12)"
  std::string Label(std::string_view routine) const;

  // Cancels the run if it has been asked to stop and, where that is called for, the user confirms.
  void StopIfCancelled();

  bool ShowsGauge() const {
    return !setup.disable_gauge && !services.settings.gAppSettings.RunHide;
  }
  void ShowRecordCounter() const;

  // Cancels the run when the table does not open.
  TransferTable& Table(std::string_view table_id, OpenAs role = OpenAs::kTable);

  OpenTables& tables;
  Library& library = tables.library();
  Services& services = tables.services();
  RunStatus& status = RunState::Of(services);  // the run writes it, every floor reads it
  FieldMap& fields;
  const LookupLists& lookups;
  TransferLog log{services};

  SetupRow setup;
  TransferIdentity identity;
  std::vector<RelationRow> relations;  // in the order of their numbers
  RecordMarks record;

 private:
  bool Recover(std::string_view routine, std::exception_ptr failure,
               const std::function<void()>& action, int stage);
};

}  // namespace qv
