/*
 * Holds one table's definition while it is edited: it finds the table, reads its row and fields,
 * and reads them again when the layout changes. Open runs in a fixed order, with Locate settling
 * the place in the request, Load building `table` from it, and Show handing the rows to the grid.
 * Fields come from the library in edit mode, and otherwise from the base table, a dictionary
 * template or the table itself. The primary source is kept apart in `primary_`, because its query
 * can be changed while another table is shown.
 */
#include "main/tables/structure/draft.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "main/common/file_names.h"
#include "main/common/text_format.h"
#include "main/library/aliases.h"
#include "main/library/query_terms.h"
#include "main/library/setup_changes.h"
#include "main/library/table_changes.h"
#include "main/tables/structure/field_reading.h"
#include "main/tables/table/same_table.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "main/tables/text/text_width.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kLinesToJudge = 5;

// Fields that were read anew are the stored ones of their names, or else those in their places.
void TakeIdentities(StructureRows& rows, const StructureRows& stored) {
  // Names are matched without regard to case, and a match leaves the map, so a stored number is
  // handed out once. With stored A (1) and B (2) and new rows A and C, A takes 1 by name, and C
  // then takes 2 because B is still unclaimed in the second place.
  std::map<std::string, const StructureRow*> unclaimed;
  for (const StructureRow& field : stored) unclaimed[Upper(field.name)] = &field;
  for (StructureRow& row : rows) {
    const auto namesake = unclaimed.extract(Upper(row.name));
    row.field_order = namesake ? namesake.mapped()->field_order : 0;
    // A stored type other than text wins over the one just read, together with its size; for text
    // the new reading stands.
    if (!namesake || namesake.mapped()->type == db::FieldType::kText) continue;
    row.type = namesake.mapped()->type;
    row.size = namesake.mapped()->size;
  }
  for (size_t i = 0; i < std::min(rows.size(), stored.size()); ++i) {
    // The erase succeeds just for a stored field that no new row has claimed by name. A row that
    // finds none keeps 0, which means it has no number yet.
    if (rows[i].field_order == 0 && unclaimed.erase(Upper(stored[i].name))) {
      rows[i].field_order = stored[i].field_order;
    }
  }
}

}  // namespace

// `table` is declared before `grid`, so it is already constructed when the grid is given it.
StructureDraft::StructureDraft(OpenTables& tables, StructureRequest& request)
    : grid(request, table), tables_(tables), request_(request) {}

void StructureDraft::Open() {
  const Hourglass hourglass(user());
  user().SetStatusLine(fmt::format("Loading table {}...", Upper(request_.shown().alias)));
  ProvideHeader();
  Locate();
  Load();

  const auto setup = library().FindSetup(request_.setup_id);
  const std::string primary_id = setup ? setup->source_table_id : "";
  const auto stored = request_.IsDictionary() ? std::nullopt : library().FindTable(primary_id);
  // In order of preference: the setup's stored source, the table just loaded if that is the
  // source, or a row made from the request. A dictionary has no stored primary source to look for.
  primary_ = stored ? *stored : request_.ShowsSource() ? table : NewRow(Side::kSource);
}

// A new setup is deleted whole. For an existing one the header goes only if this draft added it,
// in the same transaction as the work on the queried fields.
void StructureDraft::Discard() {
  if (request_.IsNewSetup()) return library().SetupDeleteRows(request_.setup_id);
  db::Transaction transaction(tables_.services().engine);
  ResolveQueriedFields(library(), primary_);
  if (added_header_) DeleteSetupHeader(library(), request_.setup_id);
  transaction.Commit();
}

// The dialogs for the query and the options store into the header.
void StructureDraft::ProvideHeader() {
  if (ProvideSetupHeader(library(), request_.setup_id, !request_.IsDictionary())) {
    added_header_ = true;
  }
}

// Finding the table.

bool StructureDraft::HasBase() const {
  return request_.DesignsTable() && !request_.edit_mode && request_.base;
}

bool StructureDraft::BaseIsSource() const {
  return request_.base && IsSameTable(request_.base->location, request_.source.table.location);
}

bool StructureDraft::IsThere(const TableChoice& choice) const {
  const TableLocation& place = choice.location;
  if (place.kind().in_engine) {
    // For a table inside an engine it is enough that its database opens; the table's name is not
    // looked up here, and this branch shows no message of its own.
    return tables_.databases().OpenDatabase(place.database, place.connect) != nullptr;
  }
  if (IsFile(FilePath(place))) return true;
  user().ShowMessage(FilePath(place).text() +
                         "\r\rFile/path no longer exists.  Please select correct file and path.",
                     Icon::kExclamation);
  return false;
}

void StructureDraft::Locate() {
  if (HasBase()) {
    while (!IsThere(*request_.base)) {
      // This must be worked out before the new choice is stored, since BaseIsSource compares
      // locations and would no longer match. In a new setup the source then moves along with its
      // base.
      const bool was_source = BaseIsSource() && request_.IsNewSetup();
      request_.base =
          user().GetdbTable(*request_.base, {.purpose = TablePrompt::Purpose::kDestinationBase});
      if (!request_.base) throw Abandoned();
      if (was_source) request_.source.table = *request_.base;
    }
    return;
  }
  // A run makes these, and a host's own records come from no file.
  const TableChoice& choice = request_.shown().table;
  const bool made_by_run = request_.IsExport() || !choice.location.kind().in_engine;
  if (request_.ShowsSource() ? choice.manual_update : made_by_run) return;
  // `choice` refers into the request, which PickTable overwrites, so each round tests the latest
  // pick.
  while (!IsThere(choice)) {
    if (!PickTable()) throw Abandoned();
  }
}

bool StructureDraft::PickTable() {
  using enum TablePrompt::Purpose;
  StructureTable& shown = request_.shown();
  const bool source = request_.ShowsSource();
  TableChoice current = shown.table;
  current.create = request_.IsExport() && !source;
  TablePrompt prompt{.purpose = request_.IsDictionary() ? kDictionary
                                : source                ? kSource
                                                        : kDestination,
                     .importing = request_.IsImport(),
                     .keep_file_type = request_.at_run_time};
  if (!source) prompt.source = request_.source.table.location;
  std::optional<TableChoice> choice = user().GetdbTable(current, prompt);
  if (!choice) return false;

  tables_.dvCloseFiles();
  // The pick replaces the whole choice, so what was known about the existing destination has to be
  // carried over in edit mode.
  if (request_.edit_mode) choice->existing_destination = current.existing_destination;
  shown.table = *choice;
  // The alias follows the picked name on the outside of the transfer: the source of an import or
  // the destination of an export. The other side keeps its alias.
  if (source ? request_.IsImport() : request_.IsExport()) {
    shown.alias =
        GetTableAlias(library(), request_.setup_id, shown.table_id, choice->location.name);
  }
  return true;
}

// A stored table keeps its fields, and so does one that is being designed, unless its kind changes.
bool StructureDraft::TableRequestTag() {
  // PickTable changes the request, so whether the table was being designed before has to be read
  // from a copy. `table` still describes the old choice until Place or Load runs, which is what
  // makes the comparison of kinds possible.
  const StructureRequest before = request_;
  if (!PickTable()) return false;
  const TableChoice& choice = request_.shown().table;
  const bool same_kind = EqualsNoCase(choice.driver_name, table.connect_name);
  const bool designed = before.DesignsTable() && request_.DesignsTable();
  if (same_kind && (request_.edit_mode || designed)) {
    Place(table, choice);
    table.table_alias = request_.shown().alias;
    LookIntoSource();
  } else {
    Load();
    if (request_.edit_mode && request_.DesignsTable()) grid.MarkChanged();
  }
  return true;
}

// Reading it.

TableRow StructureDraft::NewRow(Side side) const {
  const StructureTable& own = request_.On(side);
  const StructureTable& other =
      request_.On(side == Side::kSource ? Side::kDestination : Side::kSource);
  TableRow row = DescribeTable(own.table);
  row.setup_id = request_.setup_id;
  row.table_id = own.table_id;
  row.table_alias = own.alias;
  row.destination_table = side == Side::kDestination;
  // The dictionary's options for a transfer speak of both its tables.
  row.dict_table_id = own.dict_table_id.empty() ? other.dict_table_id : own.dict_table_id;
  if (db::KindOf(row.database_connect).holds_cells && !TemplateOf(side).empty()) {
    // If the template's row is not in the library, the row is given its own layout back and so
    // stays as it is.
    TakeLayout(row, library().FindTable(TemplateOf(side)).value_or(row));
  }
  return row;
}

TableRow StructureDraft::StoredRow() const {
  const StructureTable& shown = request_.shown();
  TableRow row = library().tblTables.Get({{&TableRow::table_id, shown.table_id}});
  // Compared before Place puts the new location into the row. After a change of kind the stored
  // layout no longer fits, and the layout described for the new table replaces it.
  const bool same_kind = EqualsNoCase(row.database_connect, shown.table.location.connect);
  Place(row, shown.table);
  if (!request_.IsDictionary()) row.table_alias = shown.alias;
  if (!same_kind) TakeLayout(row, DescribeTable(shown.table));
  if (!IsText(row)) return row;

  const std::string described = TextIni(row.location()).Format();
  // A source follows the description found for its file even over a stored format, while a
  // destination does so just when it has no format yet. The parsed forms are compared, so a mere
  // difference in spelling changes nothing.
  const bool follows_file = row.ascii_format.empty() || request_.ShowsSource();
  if (follows_file && !described.empty() &&
      ParseTextFormat(described) != ParseTextFormat(row.ascii_format)) {
    FormatChange(row, described);
  }
  if (row.date_format.empty()) {
    row.date_format = kDateFormats[0];
    row.date_delimiter = "-";
  }
  return row;
}

// A source that is in the library is read as it was defined there.
TableRow StructureDraft::BaseRow() const {
  const auto stored = BaseIsSource() ? library().FindTable(request_.source.table_id) : std::nullopt;
  if (stored) return *stored;
  return request_.base ? DescribeTable(*request_.base) : table;
}

std::string StructureDraft::TemplateOf(Side side) const {
  const bool used = tables_.services().settings.gDictionaryOn && !request_.IsDictionary();
  return used ? request_.On(side).dict_table_id : "";
}

void StructureDraft::Load() {
  table = request_.edit_mode ? StoredRow() : NewRow(request_.master);
  if (!request_.edit_mode && IsText(table) && !request_.ShowsSource()) {
    const bool described = !TextIni(table.location()).Format().empty();
    // A new text destination borrows the base's layout unless its own location already has a
    // description, which takes precedence.
    if (HasBase() && IsText(BaseRow()) && !described) TakeLayout(table, BaseRow());
    if (request_.DesignsTable() || (request_.IsExport() && !described)) {
      // A fixed-length file gets no row of names; other text layouts start with one.
      table.first_row_fields = !IsFixedLength(table);
    }
  }
  // This fills `workbook_`, which the next step relies on, so it has to come before the fields are
  // read.
  const bool readable = LookIntoSource();
  if (!request_.edit_mode && TemplateOf(request_.master).empty() && !workbook_.sheets.empty()) {
    table.wks_skip_blanks = !workbook_.has_names_row;
  }
  // An unreadable source leaves a new table without fields, but in edit mode the stored fields are
  // shown all the same.
  Show(readable || request_.edit_mode ? ReadFields() : StructureRows());
}

// False, after a message, for a file that cannot be what it is taken for.
bool StructureDraft::LookIntoSource() {
  workbook_ = {};
  has_preview_ = false;
  const Path file = FilePath(table.location());
  // Nothing to look into counts as success, and that includes a file that does not exist.
  if (!request_.ShowsSource() || db::KindOf(table.database_connect).in_engine || !IsFile(file)) {
    return true;
  }
  if (!IsText(table)) {
    workbook_ = ReadWorkbookContents(tables_.services(), table);
    return !workbook_.sheets.empty();
  }
  std::string start;
  try {
    start = ReadPreviewLines(file, kLinesToJudge, 1);
  } catch (const Error& error) {
    // The user's to mend, as the picker tells: not a fault of the program's.
    user().ShowMessage(file.text() + "\r\r" + UnreadableFileText(error), Icon::kExclamation);
    return false;
  }
  tables_.services().Attempt("TblStructureActivate", [&] {
    // The length is given because a plain "\0" would become an empty string view. Returning here
    // leaves `has_preview_` false, so the method reports failure; an empty file gets a message as
    // well but still goes on to the preview.
    if (Contains(start, {"\0", 1})) {
      return user().ShowMessage(file.text() + "\r\rThis is not a text file.", Icon::kExclamation);
    }
    if (FileSize(file) == 0 && !request_.edit_mode) {
      user().ShowMessage(file.text() + "\r\rThe file is empty.", Icon::kExclamation);
    }
    has_preview_ = true;
  });
  return has_preview_;
}

StructureRows StructureDraft::FieldsAsFound(const TableRow& row) const {
  const std::string model = TemplateOf(row.side());
  // The destination of an export shows its own fields even when it has a template.
  if (model.empty() || (row.destination_table && request_.IsExport()))
    return OwnFields(tables_, row);
  return TemplateFields(library(), model, IsText(row) && !row.destination_table);
}

StructureRows StructureDraft::ReadFields() {
  if (!request_.edit_mode) return HasBase() ? BaseFields() : FieldsAsFound(table);

  StructureRows rows = StoredFields(library(), table);
  MarkKey(rows, db::ParseIndexFields(table.index_expr));
  // `table` already carries the new location, so the kind that the stored fields were written for
  // has to be fetched from the library again. They are converted just when a designed table has
  // changed its kind.
  const auto stored = library().FindTable(table.table_id);
  const std::string stored_connect = stored ? stored->database_connect : table.database_connect;
  if (request_.DesignsTable() && !EqualsNoCase(stored_connect, table.database_connect)) {
    ConvertFields(library(), rows, stored_connect, table);
  }
  return rows;
}

StructureRows StructureDraft::BaseFields() const {
  const TableRow base = BaseRow();
  std::string model = TemplateOf(Side::kDestination);
  // A base that is also the source may take its fields from the source's template when the
  // destination has none.
  if (model.empty() && BaseIsSource()) model = TemplateOf(Side::kSource);

  StructureRows rows;
  if (IsText(base) && !base.table_id.empty()) {
    rows = StoredFields(library(), base);
    // A stored text source may list fields that are left out of the transfer; the new table is not
    // to get them.
    std::erase_if(rows, [](const StructureRow& row) { return !row.include; });
  } else {
    rows = model.empty() ? OwnFields(tables_, base) : TemplateFields(library(), model, false);
  }
  // These become fields of another table, so they must not bring the base's numbers with them.
  for (StructureRow& row : rows) row.field_order = 0;
  ConvertFields(library(), rows, base.database_connect, table);
  return rows;
}

// The fields of a file that is exported go by the names that the destination will give them, so
// that the two can be linked by name.
void StructureDraft::Show(StructureRows rows) {
  if (request_.IsExport() && request_.ShowsSource() && !request_.edit_mode &&
      !db::KindOf(table.database_connect).in_engine) {
    ConvertAliases(rows, request_.destination.table.location.connect);
  }
  DriverTypes types(library(), table);
  for (StructureRow& row : rows) {
    // The positions that follow from the sizes must be those that the file is read at.
    if (IsText(table)) row.size = TextWidth(AsHeaderEntry(row), TableDescription(table).DateFormat);
    // Each row must get a type before the grid is touched; one without a type ends the work with
    // Abandoned, and Fill is not reached.
    if (types.Describe(row)) continue;
    user().ShowMessage(types.MissingTypeText(row), Icon::kExclamation, "Error");
    throw Abandoned();
  }
  grid.Fill(std::move(types), std::move(rows));
}

// Reading it again.

bool StructureDraft::CanReread() const {
  // IsThere comes last because it can show a message, which is of no use when the other conditions
  // already rule out reading.
  return request_.ShowsSource() && !request_.at_run_time && !table.manual_update &&
         IsThere(request_.source.table);
}

void StructureDraft::Replace(StructureRows rows) {
  // Rows read anew have lost their link to the stored fields, so in edit mode they get their
  // numbers back before they are shown.
  if (request_.edit_mode) TakeIdentities(rows, StoredFields(library(), table));
  Show(std::move(rows));
}

void StructureDraft::RefreshStructure() {
  // The layout has changed even if the source cannot be read again, so the mark is set before that
  // test.
  grid.MarkChanged();
  if (!CanReread()) return;
  const Hourglass hourglass(user());
  Replace(IsText(table) ? SampledFields(tables_, table) : OwnFields(tables_, table));
}

void StructureDraft::ChangeFormat(std::string_view format) {
  if (ParseTextFormat(format) == ParseTextFormat(table.ascii_format)) return;
  FormatChange(table, format);
  grid.FollowLayout();
  if (!IsFixedLength(table)) return RefreshStructure();
  // A fixed-length layout starts over with one field of size 1. In edit mode, if no stored field
  // is called Field1, it takes the number of the first stored one by its place.
  if (CanReread()) Replace(RowsOf(FieldHeader{{.Name = "Field1", .Size = 1}}));
}

// The fields take the names and keep all else.
void StructureDraft::ChangeFirstRow(bool holds_names) {
  table.first_row_fields = holds_names;
  grid.MarkChanged();
  if (!holds_names || !CanReread()) return;
  // Starting from the grid's rows keeps the user's edits. They still have their numbers, so Show
  // is called directly and not through Replace.
  StructureRows rows = grid.rows();
  FitToColumns(tables_, table, rows);
  NameFromFirstRow(tables_, table, rows);
  Show(std::move(rows));
}

// The primary source.

std::vector<FieldRow> StructureDraft::PrimarySourceFields() {
  // The grid is ahead of the library while the primary source is shown, so its rows are used,
  // unsaved changes included. Otherwise the stored fields serve, or those found in the table if it
  // was never stored.
  if (ShowsPrimarySource()) return AsFieldRows(grid.rows(), table);
  const bool stored = library().FindTable(primary_.table_id).has_value();
  return AsFieldRows(stored ? StoredFields(library(), primary_) : FieldsAsFound(primary_),
                     primary_);
}

void StructureDraft::SetQuery(std::string condition_id) {
  // The copy in memory is updated as well, because primary_source() reads from it and not from the
  // library.
  primary_.condition_id = std::move(condition_id);
  StoreTableQuery(library(), primary_.table_id, primary_.condition_id);
}

void StructureDraft::SetDeleteAfterUpdate(bool wanted) {
  primary_.delete_after_update = wanted;
  StoreDeleteAfterUpdate(library(), primary_.table_id, wanted);
}

void StructureDraft::UpdateQuery() {
  // The grid's renames belong to the table it shows, so they concern the query just when that is
  // the primary source.
  if (ShowsPrimarySource()) RenameQueriedFields(library(), primary_, grid.TakeRenames());
}

}  // namespace qv
