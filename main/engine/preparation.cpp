/*
 * Takes a run from its start to an opened source query. StartTransfer names the tables and lets
 * the host object; PrepareTransfer then verifies the setup, settles the primary source, loads the
 * relations and checks them before any table is opened for the transfer. The functions share the
 * RunContext: each fills in or checks what later ones rely on, so their order matters. A check
 * that fails ends the run by an exception. Destinations are not emptied here; the permission to do
 * so is handed back to the caller.
 */
#include "main/engine/preparation.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "main/engine/index_inf.h"
#include "main/engine/overwrite.h"
#include "main/engine/table_prompts.h"
#include "main/library/setup_changes.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/table/same_table.h"
#include "main/tables/verification/verification.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void NameTables(RunContext& run) {
  std::vector<std::string> sources;
  std::vector<std::string> destinations;
  for (const TableRow& table : run.library.TablesOf(run.setup.setup_id)) {
    if (table.destination_table) {
      destinations.push_back(table.table_alias);
      run.services.run_window.CloseBrowseWindows(table.table_alias);
    } else {
      const bool is_primary = table.table_id == run.setup.source_table_id;
      // The primary source goes to the front wherever its row stands: rows A, B and C with B as
      // primary give "B,A,C".
      sources.insert(is_primary ? sources.begin() : sources.end(), table.table_alias);
    }
  }
  run.identity.source_aliases = Join(sources, ",");
  run.identity.destination_aliases = Join(destinations, ",");
}

// Each field row that the verification changed or removed, or that stopped it, has a line of its
// own, so that the log of an unattended run says how the setup now differs from what was designed.
void Verify(RunContext& run) {
  run.services.run_window.ShowStatus("Verifying...");
  std::vector<FieldNote> notes;
  const bool usable = VerifySetup(run.tables, run.setup.setup_id, VerifyFor::kRun, {}, &notes);
  // Logged before the result is acted on, so that a run stopped by the verification still leaves
  // its notes.
  for (const FieldNote& note : notes) {
    run.log.LogException(
        fmt::format("Verify,Table:{},Field:{},{}", note.table, note.field, note.what));
  }
  if (!usable) throw RunCancelled{"Verify Failed"};
}

// The only source of a setup is its primary one, even where the header has lost that.
void RestorePrimarySource(RunContext& run) {
  Services& services = run.services;
  if (services.settings.HasKeyword("DESIGNMODE")) {
    services.user.ShowMessage("Primary source table lost!");
  }
  std::vector<TableRow> sources = run.library.TablesOf(run.setup.setup_id);
  std::erase_if(sources, [](const TableRow& table) { return table.destination_table; });
  // With no source there is nothing to choose, and with several the choice would be a guess, so
  // both are refused.
  if (sources.size() != 1) {
    RefuseRun(services.user,
              "Sorry, you must define a primary source table before transfer may be run.");
  }
  // Set in the run as well as in the library, because the steps that follow read it from the run's
  // own copy of the header.
  run.setup.source_table_id = sources.front().table_id;
  StorePrimarySource(run.library, run.setup.setup_id, run.setup.source_table_id);
}

// Two different losses are handled: a blank id may be restored, but an id that leads to no table
// is refused.
void FindPrimarySource(RunContext& run) {
  if (IsBlank(run.setup.source_table_id)) RestorePrimarySource(run);
  if (!run.library.FindTable(run.setup.source_table_id)) {
    RefuseRun(run.services.user, fmt::format("Please define a primary source table for {}.",
                                             run.services.settings.gSetupAlias));
  }
}

// Fills run.relations in the order of order_num, which the later checks, questions and openings
// follow. It must run before them, and it leaves at least one relation.
void LoadRelations(RunContext& run) {
  run.relations = run.library.tblRelationships.Where({{&RelationRow::setup_id, run.setup.setup_id}},
                                                     {&RelationRow::order_num});
  if (run.relations.empty()) {
    RefuseRun(run.services.user,
              "You must link a field in the source table to a field in the destination table "
              "before proceeding.");
  }
  for (const RelationRow& relation : run.relations) {
    if (run.library.FindTable(relation.table_id1)) continue;
    RefuseRun(run.services.user, "Error - Could not find table id: " + relation.table_id1);
  }
}

// A worksheet is written whole when it is closed, so an append would put the new records in place
// of those that the file holds.
void RefuseAppendToWorksheet(RunContext& run, const RelationRow& relation,
                             const TableRow& worksheet) {
  if (!EqualsNoCase(relation.update_type, "A")) return;
  // An append to a worksheet that does not exist yet loses nothing and is let through.
  if (dvTableexists(run.tables, worksheet.location()) != Existence::kExists) return;
  RefuseRun(run.services.user,
            fmt::format("{}\rA worksheet cannot be appended to.  Please change relation type to "
                        "Overwrite.",
                        FilePath(worksheet.location()).text()));
}

// Worksheets are counted by table id, so two relations into the same one count once. The append
// check comes first and can end the run even where there is only one worksheet.
void CheckWorksheets(RunContext& run) {
  std::set<std::string> worksheets;
  for (const RelationRow& relation : run.relations) {
    const TableRow related = run.tables.OverriddenRow(relation.table_id2);
    if (db::KindOf(related.database_connect).holds_cells) {
      RefuseAppendToWorksheet(run, relation, related);
      worksheets.insert(relation.table_id2);
    }
  }
  if (worksheets.size() <= 1) return;
  RefuseRun(run.services.user,
            fmt::format("Sorry, you may export to only one worksheet file at a time.  To create "
                        "multiple worksheet files, you will need to create a separate {} for each.",
                        run.services.settings.gSetupAlias),
            Icon::kExclamation);
}

// Only a merge may lead back into the primary source, and no source at all may be overwritten.
bool WritesOverSource(RunContext& run, const RelationRow& relation) {
  // A merge is let through before any location is compared.
  if (EqualsNoCase(relation.update_type, "U")) return false;
  const bool overwrites = EqualsNoCase(relation.update_type, "O");
  const bool from_primary = relation.table_id1 == run.setup.source_table_id;
  const TableLocation related = run.tables.OverriddenRow(relation.table_id2).location();
  return std::ranges::any_of(run.library.TablesOf(run.setup.setup_id), [&](const TableRow& table) {
    // For an overwrite, each source of the setup is at risk, whichever table the relation starts
    // from. For the other types only the primary source is, and only when the relation starts from
    // it: an append from a secondary source is not checked here.
    const bool at_risk = overwrites ? !table.destination_table
                                    : from_primary && table.table_id == relation.table_id1;
    // Locations are compared with the run's overrides applied on both sides, since an override can
    // point two different table rows at the same table.
    return at_risk && IsSameTable(run.tables.OverriddenRow(table.table_id).location(), related);
  });
}

// The library holds the setups, and only it writes its tables: a run neither writes into its file
// nor deletes what it read from there, whatever the setup or a host asks.
void RefuseWritesToLibrary(RunContext& run) {
  const auto refuse = [&](const TableRow& table, std::string_view why) {
    RefuseRun(run.services.user,
              fmt::format("{}\rThis is the library, which holds the setups.  {}",
                          table.database_name, why),
              Icon::kExclamation);
  };
  for (const RelationRow& relation : run.relations) {
    // A relation of type "L" is passed over, as its related table is not treated as a destination.
    if (EqualsNoCase(relation.update_type, "L")) continue;
    const TableRow related = run.tables.OverriddenRow(relation.table_id2);
    if (IsInLibraryFile(run.library, related)) refuse(related, "It may not be a destination.");
  }
  const TableRow source = run.tables.OverriddenRow(run.setup.source_table_id);
  // An override decides when it is set, even when it is false; the table's own setting counts only
  // without one.
  const bool deletes =
      run.tables.overrides.record_delete.value_or(TableDescription(source).DeleteAfterUpdate);
  if (deletes && IsInLibraryFile(run.library, source)) {
    refuse(source, "What a transfer reads from it is not deleted.");
  }
}

void CheckRelation(RunContext& run, const RelationRow& relation) {
  if (WritesOverSource(run, relation)) {
    RefuseRun(run.services.user,
              "Destination table specified is the same as the source table.  Any formatting that "
              "you specify will be processed and then be applied back to the original source "
              "table.  However, to do this you MUST link these two tables with a Merge relation in "
              "the table relationships screen.",
              Icon::kExclamation);
  }
  // Done before the related tables are opened, so that the index is already listed by then. A
  // failure has been shown to the user and does not stop the run.
  if (!IsBlank(relation.index_file)) {
    IndexINF(run.services, run.tables.OverriddenRow(relation.table_id2).location(),
             relation.index_file);
  }
}

void OpenRelatedTables(RunContext& run) {
  // The primary source is asked for first, with its own way of opening, because the relations
  // below may name the same table without one.
  run.Table(run.setup.source_table_id, OpenAs::kPrimarySource);
  for (const RelationRow& relation : run.relations) {
    run.Table(relation.table_id1);
    run.Table(relation.table_id2);
  }
}

}  // namespace

void StartTransfer(RunContext& run) {
  // The host's event is handed run.identity, so the aliases must be in it by then.
  NameTables(run);
  if (!run.services.host.EventTransferStart(run.identity)) {
    throw RunCancelled{"TransferStart event failed."};
  }
  run.services.user.Yield();
  CheckTables(run);
}

// Returns the primary source opened as the source query, and fills `overwrites` for the caller to
// clear later.
TransferTable& PrepareTransfer(RunContext& run, Overwrites& overwrites) {
  // Comes first because the verification can change or remove field rows, which FillSrcDestnArrays
  // loads further down.
  if (run.setup.verify_setup) Verify(run);
  run.services.run_window.ShowStatus("Initializing...");
  FindPrimarySource(run);
  LoadRelations(run);
  CheckWorksheets(run);
  RefuseWritesToLibrary(run);
  for (const RelationRow& relation : run.relations) CheckRelation(run, relation);
  try {
    run.fields.FillSrcDestnArrays(run.library, run.setup.setup_id);
  } catch (const RunCancelled&) {
    // Replaces the reason of the cancellation with one that names this step; other exceptions pass
    // through unchanged.
    throw RunCancelled{"FillSrcDestnArrays failed."};
  }

  // Asked before the related tables are opened and before the host's event, so a No ends the run
  // ahead of both.
  overwrites = Overwrites::Permit(run);
  OpenRelatedTables(run);
  if (!run.services.host.EventTransferInit(run.identity)) {
    throw RunCancelled{"TransferINIT event failed."};
  }
  run.services.user.Yield();
  // Comes after the host's event, so a host that refuses the run stops it before the source query
  // is opened.
  return run.Table(run.setup.source_table_id, OpenAs::kSourceQuery);
}

}  // namespace qv
