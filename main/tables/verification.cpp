/*
 * Compares the field rows stored for a setup with the fields its tables really have, and corrects,
 * removes or adds rows to match. Verify takes the source side, then the destination, then records
 * a stamp for each table, and for the editor ends by adding rows for new fields. The stamp is what
 * lets an unchanged table be passed over next time. A step that cannot go on throws, which ends
 * the whole verification, but tables compared before it keep their corrections, since each
 * comparison commits its own transaction.
 */
#include "main/tables/verification.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "main/common/connect.h"
#include "main/common/tokens.h"
#include "main/library/field_rows.h"
#include "main/tables/stored_tables.h"
#include "main/tables/structures.h"
#include "main/tables/text_ini.h"
#include "platform/database/engine.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Rows that fail this test have no column to look for, so Compare never takes them for fields that
// are gone.
bool IsPhysical(const FieldRow& row) { return !row.calculated && row.field_name.starts_with('['); }

// A counter is known by its attribute, not by its type. Without this, Correct would overwrite a
// counter's row with the plain type.
db::FieldType RowType(const FieldHeaderEntry& field) {
  return field.Attributes & db::kAutoIncrement ? db::FieldType::kCounter : field.Type;
}

// One verification. A step that has told the user why the setup cannot be used throws Abandoned.
class Verifier {
 public:
  // The setup's id is copied, but `only` is kept by reference and must outlive the Verifier.
  Verifier(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
           const std::optional<TableRow>& only)
      : tables_(tables),
        library_(tables.library()),
        setup_id_(setup_id),
        for_run_(purpose == VerifyFor::kRun),
        only_(only) {}

  void Verify();

 private:
  void VerifySide(Side side, bool compare);
  TableRow TableOf(const std::string& table_id) const;
  bool IsThereToCompare(const TableRow& table);
  FieldHeader RealFields(const TableRow& table);
  void Compare(const TableRow& table, const FieldHeader& real);
  void Correct(const TableRow& table, const FieldRow& row, const FieldHeaderEntry& field,
               int position);
  void AddNewFields(const TableRow& table);
  bool IsWanted(std::string_view table_id) const { return !only_ || only_->table_id == table_id; }
  [[noreturn]] void Refuse(std::string text, std::string title) const;

  OpenTables& tables_;
  Library& library_;
  std::string setup_id_;
  bool for_run_;
  const std::optional<TableRow>& only_;
};

// Stamps are written only after both sides have passed, so a refusal leaves the old ones and the
// changed tables are compared again next time.
void Verifier::Verify() {
  const std::optional<SetupRow> setup = library_.FindSetup(setup_id_);
  VerifySide(Side::kSource, true);
  VerifySide(Side::kDestination, !(setup && setup->IsExport()));  // an export makes its own

  std::vector<TableRow> verified;
  for (const TableRow& table : library_.TablesOf(setup_id_)) {
    // The row given by the caller stands in for the stored one, so location and old stamp come
    // from it, while the new stamp goes to the stored row with the same id.
    if (IsWanted(table.table_id)) verified.push_back(only_.value_or(table));
  }
  for (const TableRow& table : verified) {
    // Read afresh rather than kept from the comparison, because a missing destination may have
    // been made in between.
    const std::string stamp = LastUpdatedStamp(tables_, table.location());
    if (stamp == table.last_verified) continue;
    library_.tblTables.Change({{&TableRow::table_id, table.table_id}},
                              [&](TableRow& row) { row.last_verified = stamp; });
  }
  if (for_run_) return;

  // One transaction spans the tables: if the second cannot be opened, the rows added for the first
  // are not committed either.
  db::Transaction transaction(tables_.services().engine);
  for (const TableRow& table : verified) AddNewFields(table);
  transaction.Commit();
}

void Verifier::VerifySide(Side side, bool compare) {
  const std::vector<FieldRow> rows = library_.FieldsOf(side, setup_id_);
  // Tested before `compare`, so a run of an export also needs destination fields. For the editor,
  // a side without rows just has nothing to compare.
  if (rows.empty() && for_run_) {
    Refuse("You must define both a source and a destination table first.", "Verify error");
  }
  if (!compare) return;

  // The rows are fields, not tables: twelve rows of one table must lead to a single comparison.
  // They are a copy, so Compare can remove stored rows while this loop runs.
  std::vector<std::string> done;
  for (const FieldRow& row : rows) {
    if (!IsPhysical(row) || !IsWanted(row.table_id)) continue;
    if (std::ranges::count(done, row.table_id) > 0) continue;
    done.push_back(row.table_id);

    const TableRow table = TableOf(row.table_id);
    if (!IsThereToCompare(table)) continue;
    const std::string stamp = LastUpdatedStamp(tables_, table.location());
    // A table without a stamp is not compared at all, even when it is the only one asked for.
    if (stamp.empty() || (stamp == table.last_verified && !only_)) continue;
    if (const FieldHeader real = RealFields(table); !real.empty()) Compare(table, real);
  }
}

// The stored definition must exist even when `only_` takes its place. Callers have already passed
// IsWanted, so `only_`, if set, has this id.
TableRow Verifier::TableOf(const std::string& table_id) const {
  if (const std::optional<TableRow> table = library_.FindTable(table_id)) {
    return only_.value_or(*table);
  }
  Refuse(
      fmt::format("{0} is corrupted! Table definition is missing.  Please delete {0} & redefine.",
                  tables_.services().settings.gSetupAlias),
      "Notice");
}

// True when there is a table whose fields can be read now. A missing source is refused; a missing
// destination is built for a run, while the editor lets it pass uncompared.
bool Verifier::IsThereToCompare(const TableRow& table) {
  if (TableDescription(table).IsHostSupplied()) return false;
  const TableLocation location = table.location();
  const Existence existence = dvTableexists(tables_, location);
  if (existence == Existence::kExists) return true;

  // An unreachable database is no obstacle when a destination has no connect string and its
  // database is not yet a file: a run then goes on to build it.
  const bool can_be_made =
      table.destination_table && location.connect.empty() && !IsFile(location.database);
  if (existence == Existence::kUnreachable && !can_be_made) {
    if (IsExternalConnect(location.connect)) throw Abandoned();
    tables_.DatabaseOf(location);  // says why
  }
  if (!table.destination_table) {
    Refuse(Upper(FilePath(location).text()) +
               "\rFile not found.\r\rPlease specify the correct path to this file.",
           "Notice");
  }
  if (for_run_ && !BuildStructure(tables_, table, library_.FieldsOf(table))) {
    Refuse(
        fmt::format("Unable to create destination table {}.  Make sure destination path is valid.",
                    (Path(table.database_name) / table.table_name).text()),
        "Error");
  }
  // A destination just built is compared at once, so that its rows take the types and sizes it
  // really got, unless it lies behind an external connection.
  return for_run_ && !IsExternalConnect(location.connect);
}

// None for a text file that cannot be given a description: guessed names would match nothing.
FieldHeader Verifier::RealFields(const TableRow& table) {
  if (IsTextConnect(table.database_connect)) {
    TextINICheck(library_, table);
    if (TextIni(table.location()).Columns().empty()) return {};
  }
  FieldHeader real = dvTabledefsfield(tables_, TableDescription(table));
  if (real.empty()) {
    Refuse(Upper(table.table_name) +
               "\rCannot open table.  Make sure table has been closed in any background "
               "applications and that table has not been corrupted.",
           "Error");
  }
  return real;
}

// Sorts all rows into present and gone before it changes any, so a table with an unexpected
// structure is refused with its rows untouched.
void Verifier::Compare(const TableRow& table, const FieldHeader& real) {
  std::vector<std::pair<FieldRow, int>> present;
  std::vector<FieldRow> gone;
  // TEXT.INI need not list a field that is left out. The file has its column all the same, so the
  // positions of those that are listed are then not the file's.
  bool positions_hold = true;
  for (const FieldRow& row : library_.FieldsOf(table)) {
    if (!IsPhysical(row)) continue;
    if (const std::optional<int> position = FindField(real, row.field_name)) {
      present.emplace_back(row, *position);
    } else if (!row.include && IsTextConnect(table.database_connect)) {
      // If the file has A, B and C but B is unlisted, C is found at 1 although its column is 2.
      // Each row then keeps its stored order.
      positions_hold = false;
    } else {
      gone.push_back(row);
    }
  }
  // An override that was never set counts as no: fields are dropped only on an explicit yes.
  if (!gone.empty() && !tables_.overrides.structure_change.value_or(false)) {
    Refuse(fmt::format("{}\r{} Table is not in the expected format.\r\rPlease verify that the "
                       "correct file was selected.",
                       Upper(table.real_name), table.destination_table ? "Destination" : "Source"),
           "Error");
  }

  // Correct may refuse halfway through; the corrections already saved for this table are then not
  // committed.
  db::Transaction transaction(tables_.services().engine);
  for (const auto& [row, position] : present) {
    Correct(table, row, real[position], positions_hold ? position : row.physical_order);
  }
  for (const FieldRow& row : gone) SetupFieldRemove(library_, table.side(), row);
  if (!gone.empty()) SetupFieldOrderFix(library_, setup_id_, table.side());
  transaction.Commit();
}

void Verifier::Correct(const TableRow& table, const FieldRow& row, const FieldHeaderEntry& field,
                       int position) {
  if (Contains(field.Name, ".")) {
    tables_.services().run_window.ShowStatus("Cancelled");
    Refuse(fmt::format("Field name {} contains a period.  This character is illegal.  Please "
                       "remove from table structure.",
                       Upper(field.Name)),
           "Notice");
  }
  // Starts from the stored row so that what the user set up in it survives, and is saved only if
  // one of the three values differs.
  FieldRow corrected = row;
  corrected.field_type = RowType(field);
  corrected.field_size = db::IsLarge(field.Type) ? 0 : field.Size;
  corrected.physical_order = position;
  if (corrected.field_type != row.field_type || corrected.field_size != row.field_size ||
      corrected.physical_order != row.physical_order) {
    library_.Detail(table.side()).Save(corrected);
  }
}

// Looks at unchanged tables too, since the stamp is not consulted here. Existence is tested again
// because the editor lets a missing destination through.
void Verifier::AddNewFields(const TableRow& table) {
  if (table.real_name.empty() || dvTableexists(tables_, table.location()) != Existence::kExists) {
    return;
  }
  const std::vector<FieldRow> rows = library_.FieldsOf(table);
  const FieldHeader real = RealFields(table);
  for (int position = 0; position < std::ssize(real); ++position) {
    const FieldHeaderEntry& field = real[position];
    // Case and brackets are ignored, and calculated rows count as well: a field that shares its
    // name with one gets no row.
    const bool has_row = std::ranges::any_of(rows, [&](const FieldRow& row) {
      return EqualsNoCase(Unbracketed(row.field_name), field.Name);
    });
    if (has_row) continue;
    FieldRow row =
        SetupFieldAdd(library_, table, {field.Name, field.Type, field.Size, field.Attributes});
    if (!IsTextConnect(table.database_connect)) continue;
    // A text file is read by position, so the new field must take its true place at once.
    row.physical_order = position;
    row.field_start_pos = field.StartPos;
    library_.Detail(table.side()).Save(row);
  }
}

// Shows the message before throwing, so whoever catches Abandoned has nothing left to report.
void Verifier::Refuse(std::string text, std::string title) const {
  tables_.services().user.ShowMessage(std::move(text), Icon::kStop, std::move(title));
  throw Abandoned();
}

}  // namespace

bool VerifySetup(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
                 const std::optional<TableRow>& only) {
  Services& services = tables.services();
  const Hourglass hourglass(services.user);
  if (!services.run.gInTransfer) {
    services.user.SetStatusLine(fmt::format("Verifing {}...", services.settings.gSetupAlias));
  }
  // The outcome is held until the status line is reset, so "Ready" also appears after a refusal.
  // During a transfer the line is left alone.
  const Outcome outcome =
      services.Attempt("VerifySetup", [&] { Verifier(tables, setup_id, purpose, only).Verify(); });
  if (!services.run.gInTransfer) services.user.SetStatusLine("Ready");
  return outcome == Outcome::kDone;
}

}  // namespace qv
