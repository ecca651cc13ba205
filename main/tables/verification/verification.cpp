#include "main/tables/verification/verification.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "main/common/tokens.h"
#include "main/library/field_rows.h"
#include "main/library/field_uses.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/structures.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "platform/database/engine.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool IsPhysical(const FieldRow& row) { return !row.calculated && row.field_name.starts_with('['); }

db::FieldType RowType(const FieldHeaderEntry& field) {
  return field.Attributes & db::kAutoIncrement ? db::FieldType::kCounter : field.Type;
}

std::string Changes(const FieldRow& before, const FieldRow& after) {
  std::vector<std::string> changes;
  if (before.field_type != after.field_type) {
    changes.push_back(fmt::format("type {} to {}", static_cast<int>(before.field_type),
                                  static_cast<int>(after.field_type)));
  }
  if (before.field_size != after.field_size) {
    changes.push_back(fmt::format("size {} to {}", before.field_size, after.field_size));
  }
  if (before.physical_order != after.physical_order) {
    changes.push_back(
        fmt::format("position {} to {}", before.physical_order, after.physical_order));
  }
  return "Changed to match the table: " + Join(changes, ", ");
}

// A row to be saved or removed once every table has passed, with the note that tells of it.
struct Step {
  Side side;
  FieldRow row;
  FieldNote note;
};

// One verification. A step that has told the user why the setup cannot be used throws Abandoned.
// Every table is compared before the library is changed, so that a refusal leaves it as it was.
class Verifier {
 public:
  Verifier(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
           const std::optional<TableRow>& only, std::vector<FieldNote>* notes)
      : tables_(tables),
        library_(tables.library()),
        setup_id_(setup_id),
        for_run_(purpose == VerifyFor::kRun),
        only_(only),
        notes_(notes) {}

  void Verify();

 private:
  enum class Presence { kThere, kNotToCompare, kToBeMade };

  void VerifySide(Side side, bool compare);
  TableRow TableOf(const std::string& table_id) const;
  Presence PresenceOf(const TableRow& table);
  void Make(const TableRow& table);
  FieldHeader RealFields(const TableRow& table);
  void Compare(const TableRow& table, const FieldHeader& real);
  void DecideOnGone(const TableRow& table, const std::vector<FieldRow>& gone);
  void CheckNamesLine(const TableRow& table, std::vector<FieldRow> columns);
  void Correct(const TableRow& table, const FieldRow& row, const FieldHeaderEntry& field,
               int position);
  void Apply();
  void AddNewFields(const TableRow& table);
  bool IsWanted(std::string_view table_id) const { return !only_ || only_->table_id == table_id; }
  void Note(FieldNote note) const {
    if (notes_) notes_->push_back(std::move(note));
  }
  [[noreturn]] void RefuseFormat(const TableRow& table) const;
  [[noreturn]] void Refuse(std::string text, std::string title) const;

  OpenTables& tables_;
  Library& library_;
  std::string setup_id_;
  bool for_run_;
  const std::optional<TableRow>& only_;
  std::vector<FieldNote>* notes_;
  std::vector<TableRow> to_be_made_;
  std::vector<Step> corrections_;
  std::vector<Step> removals_;
};

void Verifier::Verify() {
  const std::optional<SetupRow> setup = library_.FindSetup(setup_id_);
  VerifySide(Side::kSource, true);
  VerifySide(Side::kDestination, !(setup && setup->IsExport()));  // an export makes its own
  for (const TableRow& table : to_be_made_) Make(table);
  Apply();

  std::vector<TableRow> verified;
  for (const TableRow& table : library_.TablesOf(setup_id_)) {
    if (IsWanted(table.table_id)) verified.push_back(only_.value_or(table));
  }
  for (const TableRow& table : verified) {
    const std::string stamp = LastUpdatedStamp(tables_, table.location());
    if (stamp == table.last_verified) continue;
    StampVerified(library_, table.table_id, stamp);
  }
  if (for_run_) return;

  db::Transaction transaction(tables_.services().engine);
  for (const TableRow& table : verified) AddNewFields(table);
  transaction.Commit();
}

void Verifier::VerifySide(Side side, bool compare) {
  const std::vector<FieldRow> rows = library_.FieldsOf(side, setup_id_);
  if (rows.empty() && for_run_) {
    Refuse("You must define both a source and a destination table first.", "Verify error");
  }
  if (!compare) return;

  std::vector<std::string> done;
  for (const FieldRow& row : rows) {
    if (!IsPhysical(row) || !IsWanted(row.table_id)) continue;
    if (std::ranges::count(done, row.table_id) > 0) continue;
    done.push_back(row.table_id);

    const TableRow table = TableOf(row.table_id);
    const Presence presence = PresenceOf(table);
    if (presence == Presence::kToBeMade) to_be_made_.push_back(table);
    if (presence != Presence::kThere) continue;
    const std::string stamp = LastUpdatedStamp(tables_, table.location());
    if (stamp.empty() || (stamp == table.last_verified && !only_)) continue;
    if (const FieldHeader real = RealFields(table); !real.empty()) Compare(table, real);
  }
}

TableRow Verifier::TableOf(const std::string& table_id) const {
  if (const std::optional<TableRow> table = library_.FindTable(table_id)) {
    return only_.value_or(*table);
  }
  Refuse(
      fmt::format("{0} is corrupted! Table definition is missing.  Please delete {0} & redefine.",
                  tables_.services().settings.gSetupAlias),
      "Notice");
}

Verifier::Presence Verifier::PresenceOf(const TableRow& table) {
  if (TableDescription(table).IsHostSupplied()) return Presence::kNotToCompare;
  const TableLocation location = table.location();
  const Existence existence = dvTableexists(tables_, location);
  if (existence == Existence::kExists) return Presence::kThere;

  const bool can_be_made =
      table.destination_table && location.kind().makes_database && !IsFile(location.database);
  if (existence == Existence::kUnreachable && !can_be_made) {
    if (!location.kind().in_engine) throw Abandoned();
    tables_.DatabaseOf(location);  // says why
  }
  if (!table.destination_table) {
    Refuse(ShownPath(FilePath(location)) +
               "\rFile not found.\r\rPlease specify the correct path to this file.",
           "Notice");
  }
  return for_run_ ? Presence::kToBeMade : Presence::kNotToCompare;
}

// A table made from the rows can still differ from them where its driver changes a name or a size.
void Verifier::Make(const TableRow& table) {
  if (!BuildStructure(tables_, table, library_.FieldsOf(table))) {
    Refuse(
        fmt::format("Unable to create destination table {}.  Make sure destination path is valid.",
                    (Path(table.database_name) / table.table_name).text()),
        "Error");
  }
  if (!db::KindOf(table.database_connect).in_engine) return;
  if (const FieldHeader real = RealFields(table); !real.empty()) Compare(table, real);
}

// None for a text file that cannot be given a description: guessed names would match nothing.
FieldHeader Verifier::RealFields(const TableRow& table) {
  const bool is_text = db::KindOf(table.database_connect).holds_lines;
  if (is_text) {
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

void Verifier::Compare(const TableRow& table, const FieldHeader& real) {
  std::vector<std::pair<FieldRow, int>> present;
  std::vector<FieldRow> gone;
  // TEXT.INI need not list a field that is left out. The file has its column all the same, so the
  // positions of those that are listed are then not the file's.
  bool positions_hold = true;
  std::vector<FieldRow> columns;  // of a text file, as they will be read
  for (const FieldRow& row : library_.FieldsOf(table)) {
    if (!IsPhysical(row)) continue;
    if (const std::optional<int> position = FindField(real, row.field_name)) {
      present.emplace_back(row, *position);
    } else if (!row.include && db::KindOf(table.database_connect).holds_lines) {
      positions_hold = false;
      columns.push_back(row);
    } else {
      gone.push_back(row);
    }
  }
  if (!gone.empty()) DecideOnGone(table, gone);
  for (const auto& entry : present) {  // no structured binding, on which clang-tidy 16 crashes
    const FieldRow& row = entry.first;
    const int position = entry.second;
    const int kept = positions_hold ? position : row.physical_order;
    Correct(table, row, real[position], kept);
    columns.push_back(row);
    columns.back().physical_order = kept;
  }
  // The editor goes on to add the fields that have no row, which moves the others.
  if (for_run_ && db::KindOf(table.database_connect).holds_lines)
    CheckNamesLine(table, std::move(columns));
}

// A text file is read by position: its fields take its columns in the order of their positions,
// whatever TEXT.INI says, and that was written from the rows themselves. Where the file names its
// columns, each name must be that of the field that takes the column, or the values would land in
// the wrong fields. No field is dropped to mend this, for the others would then move over.
void Verifier::CheckNamesLine(const TableRow& table, std::vector<FieldRow> columns) {
  const std::optional<std::vector<std::string>> names = ReadNamesLine(TableDescription(table));
  if (!names) return;
  if (table.destination_table)
    std::erase_if(columns, [](const FieldRow& row) { return !row.include; });
  std::ranges::stable_sort(columns, {}, &FieldRow::physical_order);
  bool differs = false;
  for (size_t column = 0; column < columns.size(); ++column) {
    const std::string_view name = column < names->size() ? Trim((*names)[column]) : "";
    if (EqualsNoCase(name, Unbracketed(columns[column].field_name))) continue;
    Note({table.table_alias, columns[column].field_name,
          name.empty()
              ? fmt::format("The file's names line has no name in its column {}", column + 1)
              : fmt::format("The file's names line has {} in its column {}", name, column + 1)});
    differs = true;
  }
  if (differs) RefuseFormat(table);
}

// Only a host may let a run drop fields, and then only those that nothing else stands on. A field
// that carries data may go, as the host wished, but the log says what no longer arrives.
void Verifier::DecideOnGone(const TableRow& table, const std::vector<FieldRow>& gone) {
  const bool may_drop = tables_.overrides.structure_change.value_or(false);
  bool refused = !may_drop;
  for (const FieldRow& row : gone) {
    std::vector<std::string> uses =
        may_drop ? FieldUses(library_, row) : std::vector<std::string>{};
    // A text file is read by position: without the row, the fields after it would take the
    // columns before theirs.
    if (may_drop && db::KindOf(table.database_connect).holds_lines) {
      uses.emplace_back("the place of its column in the file");
    }
    FieldNote note{table.table_alias, row.field_name, "Not found in the table"};
    if (!uses.empty()) note.what += ", and kept for " + Join(uses, " and ");
    if (!may_drop || !uses.empty()) {
      Note(std::move(note));
      refused = true;
      continue;
    }
    note.what += CarriesData(library_, row) ? ". Removed from the setup: no value passes through it"
                                            : ". Removed from the setup";
    removals_.push_back({table.side(), row, std::move(note)});
  }
  if (refused) RefuseFormat(table);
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
  FieldRow corrected = row;
  corrected.field_type = RowType(field);
  corrected.field_size = db::IsLarge(field.Type) ? 0 : field.Size;
  corrected.physical_order = position;
  if (corrected.field_type != row.field_type || corrected.field_size != row.field_size ||
      corrected.physical_order != row.physical_order) {
    FieldNote note{table.table_alias, row.field_name, Changes(row, corrected)};
    corrections_.push_back({table.side(), std::move(corrected), std::move(note)});
  }
}

void Verifier::Apply() {
  if (corrections_.empty() && removals_.empty()) return;
  const auto rows_of = [](const std::vector<Step>& steps) {
    std::vector<SideField> rows;
    for (const Step& step : steps) rows.push_back({step.side, step.row});
    return rows;
  };
  CorrectFields(library_, setup_id_, rows_of(corrections_), rows_of(removals_));
  for (const Step& step : corrections_) Note(step.note);
  for (const Step& step : removals_) Note(step.note);
}

void Verifier::AddNewFields(const TableRow& table) {
  if (table.real_name.empty() || dvTableexists(tables_, table.location()) != Existence::kExists) {
    return;
  }
  const std::vector<FieldRow> rows = library_.FieldsOf(table);
  const FieldHeader real = RealFields(table);
  std::vector<std::string> too_long;
  for (int position = 0; position < std::ssize(real); ++position) {
    const FieldHeaderEntry& field = real[position];
    const bool has_row = std::ranges::any_of(rows, [&](const FieldRow& row) {
      return EqualsNoCase(Unbracketed(row.field_name), field.Name);
    });
    if (has_row) continue;
    if (!FitsFieldRow(field.Name)) {
      too_long.push_back(Upper(field.Name));
      continue;
    }
    FieldRow row =
        SetupFieldAdd(library_, table, {field.Name, field.Type, field.Size, field.Attributes});
    if (!db::KindOf(table.database_connect).holds_lines) continue;
    // A text file is read by position, so the new field must take its true place at once.
    row.physical_order = position;
    row.field_start_pos = field.StartPos;
    CorrectFields(library_, setup_id_, {{table.side(), row}}, {});
  }
  // The others are added all the same: the setup can do without a field it cannot name.
  if (too_long.empty()) return;
  tables_.services().user.ShowMessage(
      fmt::format("These fields of {} have names longer than {} characters, and cannot be added to "
                  "the {}:\r{}",
                  Upper(table.table_alias), kLongestFieldName,
                  tables_.services().settings.gSetupAlias, Join(too_long, "\r")),
      Icon::kExclamation, "Notice");
}

void Verifier::RefuseFormat(const TableRow& table) const {
  Refuse(fmt::format("{}\r{} Table is not in the expected format.\r\rPlease verify that the "
                     "correct file was selected.",
                     Upper(table.real_name), table.destination_table ? "Destination" : "Source"),
         "Error");
}

void Verifier::Refuse(std::string text, std::string title) const {
  tables_.services().user.ShowMessage(std::move(text), Icon::kStop, std::move(title));
  throw Abandoned();
}

}  // namespace

bool VerifySetup(OpenTables& tables, std::string_view setup_id, VerifyFor purpose,
                 const std::optional<TableRow>& only, std::vector<FieldNote>* notes) {
  Services& services = tables.services();
  const Hourglass hourglass(services.user);
  if (!services.run.gInTransfer) {
    services.user.SetStatusLine(fmt::format("Verifing {}...", services.settings.gSetupAlias));
  }
  const Outcome outcome = services.Attempt(
      "VerifySetup", [&] { Verifier(tables, setup_id, purpose, only, notes).Verify(); });
  if (!services.run.gInTransfer) services.user.SetStatusLine("Ready");
  return outcome == Outcome::kDone;
}

}  // namespace qv
