#include "main/tables/structure/saving.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "main/common/file_names.h"
#include "main/common/text_format.h"
#include "main/library/field_rows.h"
#include "main/library/links.h"
#include "main/library/query_terms.h"
#include "main/library/setup_changes.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/structure/field_reading.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/verification/verification.h"
#include "platform/database/engine.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kMostImpliedDecimals = 13;
constexpr int kFirstKeyOrder = -255;
constexpr size_t kLongestAlias = 64;

struct Definition {
  TableRow table;
  StructureRows fields;
};

// Paradox wants the key fields first, and cannot do without one of them.
void PutKeyFirst(StructureRows& fields) {
  for (StructureRow& field : fields) {
    if (field.key_place == 0) continue;
    field.order = kFirstKeyOrder + field.key_place - 1;
    field.include = true;
  }
}

Definition ShownDefinition(const StructureDraft& draft) {
  Definition shown{draft.table, draft.grid.rows()};
  if (db::KindOf(shown.table.database_connect).keeps_key) {
    shown.table.index_expr = db::IndexExpression(KeyOf(shown.fields));
    if (draft.request().DesignsTable()) PutKeyFirst(shown.fields);
  }
  std::ranges::stable_sort(shown.fields, {}, &StructureRow::order);
  return shown;
}

// A text file that nothing describes is taken to hold what the source does, in as many columns as
// it already has.
void ModelOnSource(StructureDraft& draft, Definition& destination) {
  const TableRow& source = draft.table;
  TableRow& table = destination.table;
  const Path file = FilePath(table.location());
  const bool has_records = IsFile(file) && FileSize(file) > 0;
  if (IsText(source) && (!has_records || source.ascii_format == table.ascii_format)) {
    const std::string delimiter = table.field_delimiter;
    TakeLayout(table, source);
    if (has_records) table.field_delimiter = delimiter;
  }
  StructureRows& fields = destination.fields = draft.grid.rows();
  std::erase_if(fields, [](const StructureRow& field) { return !field.include; });
  if (has_records) FitToColumns(draft.tables(), table, fields);
  for (int position = 0; StructureRow & field : fields) {
    field.order = ++position * kOrderStep;
    if (!IsFixedLength(table)) field.start_pos = 0;
  }
  ConvertFields(draft.tables().library(), fields, source.database_connect, table);
}

// The side of a new setup that the dialog does not show. A file that is exported has had a dialog
// of its own.
std::optional<Definition> OtherDefinition(StructureDraft& draft) {
  const StructureRequest& request = draft.request();
  const Side side = request.ShowsSource() ? Side::kDestination : Side::kSource;
  const bool shown_apart = request.IsExport() && !request.source.table.location.kind().in_engine;
  if (!request.IsNewSetup() || shown_apart || request.On(side).table_id.empty())
    return std::nullopt;

  Definition other{draft.NewRow(side)};
  if (IsText(other.table) && !TextIni(other.table.location()).HasColumns()) {
    ModelOnSource(draft, other);
  } else {
    other.fields = draft.FieldsAsFound(other.table);
  }
  if (other.fields.empty()) throw Abandoned();
  return other;
}

bool HasMoved(const TableRow& table, const TableRow& stored) {
  return !EqualsNoCase(table.database_name, stored.database_name) ||
         !EqualsNoCase(table.real_name, stored.real_name) ||
         !EqualsNoCase(table.connect_name, stored.connect_name);
}

std::optional<RelationRow> FindRelation(const Library& library, const StructureRequest& request) {
  return library.tblRelationships.Find({{&RelationRow::setup_id, request.setup_id},
                                        {&RelationRow::table_id1, request.source.table_id},
                                        {&RelationRow::table_id2, request.destination.table_id}});
}

class Saver {
 public:
  explicit Saver(StructureDraft& draft)
      : draft_(draft),
        request_(draft.request()),
        tables_(draft.tables()),
        library_(tables_.library()) {}

  void Save(const std::function<void()>& store_options);

 private:
  void Complete(TableRow& table) const;
  std::optional<bool> DestinationExists() const;
  void StoreHeader(std::optional<bool> destination_exists);
  void StoreTable(const Definition& definition);
  void StoreRelation();
  void WriteTextIni(const Definition& definition);
  bool StoresFields() const {
    return !request_.at_run_time && (!request_.edit_mode || draft_.grid.changed());
  }

  StructureDraft& draft_;
  const StructureRequest& request_;
  OpenTables& tables_;
  Library& library_;
};

// The tables are read before the transaction begins, and TEXT.INI is written just before it ends.
void Saver::Save(const std::function<void()>& store_options) {
  std::vector<Definition> definitions = {ShownDefinition(draft_)};
  if (auto other = OtherDefinition(draft_)) definitions.push_back(std::move(*other));
  for (Definition& definition : definitions) Complete(definition.table);
  const std::optional<bool> destination_exists = DestinationExists();

  TableRow& shown = definitions.front().table;
  const auto stored = request_.edit_mode ? library_.FindTable(shown.table_id) : std::nullopt;
  const bool moved = stored && HasMoved(shown, *stored);
  if (moved) shown.last_verified.clear();

  db::Transaction transaction(tables_.services().engine);
  StoreHeader(destination_exists);
  for (const Definition& definition : definitions) StoreTable(definition);
  ResolveQueriedFields(library_, draft_.primary_source());
  StoreRelation();
  if (store_options) store_options();
  for (const Definition& definition : definitions) WriteTextIni(definition);
  transaction.Commit();

  if (moved && !StoresFields() && !request_.IsDictionary() && !request_.DesignsTable()) {
    VerifySetup(tables_, request_.setup_id, VerifyFor::kEditor, shown);
  }
}

// Only fields that were just read are known to match their table.
void Saver::Complete(TableRow& table) const {
  table.table_alias = std::string(Left(table.table_alias, kLongestAlias));
  if (!request_.edit_mode) table.last_verified = LastUpdatedStamp(tables_, table.location());
  if (const TableRow& primary = draft_.primary_source(); primary.table_id == table.table_id) {
    table.condition_id = primary.condition_id;
    table.delete_after_update = primary.delete_after_update;
  }
}

// Asked only of an export's new destination.
std::optional<bool> Saver::DestinationExists() const {
  if (!request_.IsExport() || request_.edit_mode || request_.ShowsSource()) return std::nullopt;
  return dvTableexists(tables_, request_.destination.table.location) == Existence::kExists;
}

void Saver::StoreHeader(std::optional<bool> destination_exists) {
  StoreTransferKind(
      library_, request_.setup_id,
      {.dictionary = request_.IsDictionary(),
       .transfer_type = request_.IsImport()   ? "I"
                        : request_.IsExport() ? "E"
                                              : "D",
       .source_table_id = (draft_.make_primary ? draft_.table : draft_.primary_source()).table_id,
       .existing_export_destn = destination_exists});
}

void Saver::StoreTable(const Definition& definition) {
  const TableRow& table = definition.table;
  tables_.services().user.SetStatusLine(fmt::format("Saving {}...", Upper(table.table_alias)));
  std::optional<std::vector<FieldRow>> fields;
  if (StoresFields()) fields = AsFieldRows(definition.fields, table);
  StoreTableDefinition(library_, table, fields);
}

// Not while a source is saved whose destination has yet to be defined.
void Saver::StoreRelation() {
  if (request_.IsDictionary() || !library_.FindTable(request_.source.table_id) ||
      !library_.FindTable(request_.destination.table_id) || FindRelation(library_, request_)) {
    return;
  }
  RelateSourceAndDestination(library_, request_.setup_id, request_.source.table_id,
                             request_.destination.table_id, request_.IsExport());
}

void Saver::WriteTextIni(const Definition& definition) {
  const TableRow& table = definition.table;
  if (!IsText(table) || !DirExists(table.database_name)) return;
  TextIni ini(table.location());
  if (!request_.at_run_time) ini.RemoveSection();
  ini.SetLayout(table);
  ini.SetImpliedDecimals(table.implied_decimals);
  int column = 0;
  // A source has the columns that it leaves out too; a destination is written without them.
  for (const StructureRow& field : definition.fields) {
    if (request_.at_run_time || (!field.include && table.destination_table)) continue;
    ini.UpdateTextINILine(tables_.services().user, table, ++column, AsHeaderEntry(field));
  }
  try {
    ini.Save();
  } catch (const Error& error) {
    // A source in a directory that is read only is read by its field rows alone.
    if (error.number() != kPermissionDenied || table.destination_table) throw;
  }
}

}  // namespace

std::optional<StructureFlaw> FindFlaw(const StructureDraft& draft) {
  using enum StructureFlaw::Place;
  const auto flaw = [](StructureFlaw::Place place, std::string_view text) {
    return StructureFlaw{place, {.text = std::string(text)}};
  };
  const TableRow& table = draft.table;
  if (std::ranges::none_of(draft.grid.rows(), &StructureRow::include)) {
    return flaw(kGrid, "Please define at least one field before saving structure.");
  }
  if (table.implied_decimals < 0 || table.implied_decimals > kMostImpliedDecimals) {
    return flaw(kImpliedDecimals, "Implied decimals must be between 0 and 13.");
  }
  if (IsText(table) && ParseTextFormat(table.ascii_format) == TextFormat::kCustomDelimited &&
      table.field_delimiter.empty()) {
    return flaw(kDelimiter, "You must specify a field delimiter character.");
  }
  if (auto notice = draft.grid.CheckComplete()) return StructureFlaw{kGrid, *notice};
  return std::nullopt;
}

bool LacksPrimaryIndex(const StructureDraft& draft) {
  return db::KindOf(draft.table.database_connect).keeps_key && draft.request().DesignsTable() &&
         draft.grid.IsOpen() && KeyOf(draft.grid.rows()).empty();
}

void qvTableOK(StructureDraft& draft, const std::function<void()>& store_options) {
  const Hourglass hourglass(draft.tables().services().user);
  draft.UpdateQuery();
  Saver(draft).Save(store_options);
}

std::optional<RelationRow> RelationToReview(const Library& library,
                                            const StructureRequest& request) {
  if (!request.IsImport() || request.edit_mode) return std::nullopt;
  const auto options = library.tblDictTableExtras.Find(
      {{&DictExtrasRow::table_id, request.destination.dict_table_id}});
  return options && !options->merges ? std::nullopt : FindRelation(library, request);
}

}  // namespace qv
