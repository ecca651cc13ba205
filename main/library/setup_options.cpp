/*
 * Gathers a setup's options from its header row, the library's parameters and the INI file into
 * one struct, and writes them back. The delete flag is different: reading takes it from the
 * caller, while storing puts it in the source table's row. Reading adjusts its own copy of the
 * header, so a default set there reaches the library only when the struct is stored.
 */
#include "main/library/setup_options.h"

#include "main/common/ini.h"
#include "main/library/library_writes.h"
#include "platform/database/engine.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kNullsSection = "DEFAULTS";
constexpr std::string_view kNullsKey = "DisallowNulls";

}  // namespace

SetupOptions ReadSetupOptions(const Library& library, std::string_view setup_id,
                              bool delete_after_update, std::string_view source_connect) {
  // A caller's true for `delete_after_update` survives only if the source's kind is in_engine. An
  // INI value other than TRUE, in any case of letters, reads as false.
  SetupOptions options{
      .header = library.FindSetup(setup_id),
      .delete_after_update = delete_after_update && db::KindOf(source_connect).in_engine,
      .may_delete = db::KindOf(source_connect).in_engine,
      .disallow_nulls = EqualsNoCase(
          ReadINI(kNullsSection, kNullsKey, library.services().settings.gIniFile), "TRUE"),
      .runtime_title = library.Parameters().runtime_title,
  };
  if (SetupRow* header = options.header ? &*options.header : nullptr) {
    if (header->program_before.empty()) header->before_wait = true;
    if (header->program_after.empty()) header->after_wait = true;
  }
  return options;
}

void StoreSetupOptions(Library& library, const SetupOptions& options) {
  Services& services = library.services();
  db::Transaction transaction(services.engine);
  // Without a header the runtime title and the INI entry are still stored; only the header and the
  // source table are passed over.
  if (options.header) {
    Writable(library).tblSetupHeader.Save(*options.header);
    // The row is found by the source id in the header just saved, so the flag follows a changed
    // primary source.
    Writable(library).tblTables.Change(
        {{&TableRow::table_id, options.header->source_table_id}},
        [&](TableRow& source) { source.delete_after_update = options.delete_after_update; });
  }
  ChangeParameters(library, [&](ParametersRow& parameters) {
    parameters.runtime_title = options.runtime_title;
  });
  transaction.Commit();
  // The transaction cannot roll back a file, so the INI entry waits until Commit has succeeded.
  StoreINI(kNullsSection, kNullsKey, options.disallow_nulls ? "TRUE" : "FALSE",
           services.settings.gIniFile);
}

}  // namespace qv
