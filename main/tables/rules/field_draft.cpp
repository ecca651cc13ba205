/*
 * Holds one source field in memory while it is edited, and checks what is typed before taking it.
 * An alias or an expression reaches row only when nothing is wrong with it; the Check calls change
 * nothing. Condition sets are different: those made during the edit are in the library already, so
 * TakeConditions collects their ids, and Save or Discard has to follow to delete the ones that are
 * not kept.
 */
#include "main/tables/rules/field_draft.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "main/library/aliases.h"
#include "main/library/condition_sets.h"
#include "main/library/field_rows.h"
#include "main/library/schema.h"
#include "main/library/shipped_rows.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kCalculatedSize = 255;

// A destination table has no source fields of its own.
TableRow TableOfNewField(const Library& library, const TableRow& table) {
  // Falls back to the given table when the setup or its primary source cannot be found.
  if (!table.destination_table) return table;
  const std::optional<SetupRow> setup = library.FindSetup(table.setup_id);
  return library.FindTable(setup ? setup->source_table_id : "").value_or(table);
}

// A field whose table is gone still gets a table row, with nothing but the id filled in.
TableRow TableOf(const Library& library, const FieldRow& field) {
  return library.FindTable(field.table_id).value_or(TableRow{.table_id = field.table_id});
}

int ColumnSize(std::string_view column) {
  const db::TableDef& def = schema::SourceDetail().def;
  return def.fields[def.FieldPosition(column)].size;
}

std::string_view NameOf(std::string_view function) {
  return Trim(function.substr(0, function.find('(')));
}

// Up to the first empty one.
int ArgumentCount(std::string_view function) {
  const size_t open = function.find('(');
  const size_t close = function.rfind(')');
  int count = 0;
  for (const std::string& argument : Split(function.substr(open + 1, close - open - 1), ",")) {
    if (IsBlank(argument)) break;
    ++count;
  }
  return count;
}

std::optional<Refusal> CheckArguments(const FunctionRow& function, std::string_view text) {
  if (ArgumentCount(text) == function.num_of_parameters) return std::nullopt;
  if (function.num_of_parameters == 0) {
    return Refusal{"The extended function you selected does not require any parameters!"};
  }
  return Refusal{fmt::format("The extended function you selected requires {} parameter{}.",
                             function.num_of_parameters,
                             function.num_of_parameters == 1 ? "" : "s")};
}

}  // namespace

bool IsDateOrder(std::string_view order) { return !IsBlank(order) && order != "<None>"; }

bool IsDateOrTimeFunction(std::string_view function) {
  return EqualsNoCase(function, "DATE()") || EqualsNoCase(function, "TIME()");
}

FieldDraft::FieldDraft(Library& library, const TableRow& table)
    : row{.setup_id = table.setup_id,
          .field_type = db::FieldType::kText,
          .field_size = kCalculatedSize,
          .include = true,
          .calculated = true,
          .range_continue = "C"},
      library_(library),
      table_(TableOfNewField(library, table)),
      is_new_(true) {
  // Set here and not in the initializer list, because row is declared before table_ and so is
  // built while table_ does not exist yet.
  row.table_id = table_.table_id;
}

FieldDraft::FieldDraft(Library& library, const FieldRow& field)
    : row(field),
      library_(library),
      table_(TableOf(library, field)),
      is_new_(false),
      stored_condition_id_(field.condition_id) {}

// The marker is matched without its end, so {INCREMENTNEXT()} counts, as does any other that
// begins the same way.
bool FieldDraft::HasOpenExpression() const {
  return row.calculated && !ContainsNoCase(row.field_name, "{INCREMENT");
}

std::string FieldDraft::TypeName() const {
  const std::string driver = db::KindOf(table_.database_connect).holds_cells
                                 ? std::string(kWorksheetTypes)
                                 : table_.connect_name;
  const auto by_type = [&](db::FieldType type) {
    return library_.tblDataTypes.Find(
        {{&DataTypeRow::driver_name, driver}, {&DataTypeRow::data_type, static_cast<int>(type)}});
  };
  std::optional<DataTypeRow> found;
  // Types other than text are first looked up by size, so that one data type can have several
  // names in a driver. Text fields, text files and worksheets skip this, and a size that finds
  // nothing falls back to the type. If that fails too, the name is empty.
  if (row.field_type != db::FieldType::kText && !EqualsNoCase(driver, "TEXT FILE") &&
      driver != "WORKSHEETS") {
    found =
        library_.tblDataTypes.Find({{&DataTypeRow::driver_name, driver},
                                    {&DataTypeRow::field_size, std::to_string(row.field_size)}});
  }
  if (!found) found = by_type(row.field_type);
  return found ? found->data_type_name : std::string();
}

std::string FieldDraft::TableAliases() const {
  const std::optional<SetupRow> setup = library_.FindSetup(row.setup_id);
  std::vector<TableRow> tables = library_.TablesOf(row.setup_id);
  // Puts the primary source first and leaves the others in the order they had; without a setup
  // nothing moves.
  std::ranges::stable_partition(tables, [&](const TableRow& table) {
    return setup && table.table_id == setup->source_table_id;
  });
  std::vector<std::string> aliases;
  for (const TableRow& table : tables) aliases.push_back(table.table_alias);
  return Join(aliases, ",");
}

std::vector<std::string> FieldDraft::OfferedFunctions(HostEvents& host,
                                                      std::string_view shown) const {
  const std::string aliases = TableAliases();
  std::vector<std::string> offered;
  for (const FunctionRow& function : library_.tblFunctions.All()) {
    if (host.EventDisplayExtFunction(row.setup_id, function.function_name, shown, aliases)) {
      offered.push_back(function.function_name);
    }
  }
  return offered;
}

// The order decides who has the last word. Blank text, DATE() and TIME() pass without the host
// being asked; then the host may accept or refuse outright, and only when it does neither is the
// text compared with the functions of the library.
std::optional<Refusal> FieldDraft::CheckFunction(HostEvents& host,
                                                 std::string_view function) const {
  if (IsBlank(function) || IsDateOrTimeFunction(function)) return std::nullopt;
  const FunctionVerdict verdict = host.EventValidateExtFunction(function);
  if (verdict == FunctionVerdict::kAccepted) return std::nullopt;
  if (verdict == FunctionVerdict::kRefused) return Refusal{};

  const bool has_arguments = Contains(function, "(");
  if (has_arguments && !Contains(function, ")")) {
    return Refusal{"You must use closing parenthesis with function name."};
  }
  // Text without "(" must equal a whole function name. Otherwise only the parts before "(" are
  // compared, and the first function of that name settles the number of arguments.
  for (const FunctionRow& known : library_.tblFunctions.All()) {
    if (!has_arguments) {
      if (EqualsNoCase(known.function_name, function)) return std::nullopt;
    } else if (EqualsNoCase(NameOf(known.function_name), NameOf(function))) {
      return CheckArguments(known, function);
    }
  }
  return Refusal{"The extended function you entered is not valid.", Icon::kExclamation};
}

std::optional<Refusal> FieldDraft::CheckDateOrders() const {
  const bool from = IsDateOrder(row.source_date_order);
  const bool to = IsDateOrder(row.destn_date_order);
  if (from && !to) return Refusal{"Please enter a destination date order."};
  if (to && !from) return Refusal{"Please enter a source date order."};
  return std::nullopt;
}

// The "()" goes on before the length and the uniqueness are checked, since it is part of what is
// stored: "Total" in a calculated field is measured and compared as "Total()", 7 characters. A
// refusal leaves the old alias in row.
std::optional<Refusal> FieldDraft::TakeAlias(std::string_view typed) {
  std::string alias(Trim(typed));
  if (alias.empty()) {
    return Refusal{row.calculated
                       ? "Please enter a unique name for this calculation."
                       : "Please enter a unique name (field alias) to identify this field."};
  }
  if (row.calculated && !alias.ends_with("()")) alias += "()";
  const int size = ColumnSize("field_alias");
  if (std::cmp_greater(Length(alias), size)) {
    return Refusal{fmt::format("The text is too long.  It may have at most {} characters.", size)};
  }
  FieldRow candidate = row;
  candidate.field_alias = alias;
  if (!IsFieldAliasFree(library_, Side::kSource, candidate)) {
    return Refusal{
        "That field alias has already been used. Please enter a UNIQUE alias to identify this "
        "field."};
  }
  row.field_alias = std::move(alias);
  return std::nullopt;
}

std::optional<Refusal> FieldDraft::TakeExpression(std::string_view shown) {
  if (shown.empty()) {
    row.field_name.clear();
    return std::nullopt;
  }
  std::variant<StoredExpression, Refusal> encoded =
      EncodeExpression(library_, row.setup_id, shown, row.calculated);
  if (auto* refusal = std::get_if<Refusal>(&encoded)) return std::move(*refusal);
  std::string& stored = std::get<StoredExpression>(encoded).field_name;
  // The limit applies to the encoded text, whose length can differ from that of the text shown.
  if (std::cmp_greater(Length(stored), ColumnSize("field_name"))) {
    return Refusal{fmt::format(
        "Field expression '{}' is too long.  Please shorten expression or break expression into "
        "separate calculated fields and then concantenate the calculated fields together.",
        shown)};
  }
  row.field_name = std::move(stored);
  return std::nullopt;
}

// Ids stay collected after the field moves on to another set. If it came with set A and takes B
// and then C, Save deletes B and keeps C, while Discard deletes both. A is never collected.
void FieldDraft::TakeConditions(std::string condition_id) {
  const bool is_made = !condition_id.empty() && condition_id != stored_condition_id_;
  if (is_made &&
      std::ranges::find(made_condition_ids_, condition_id) == made_condition_ids_.end()) {
    made_condition_ids_.push_back(condition_id);
  }
  row.condition_id = std::move(condition_id);
}

void FieldDraft::Save() {
  db::Transaction transaction(library_.services().engine);
  row.must_format = true;
  row.include = true;
  // A calculated field is stored as text of the fixed size, whatever row held before.
  if (row.calculated) {
    row.field_size = kCalculatedSize;
    row.field_type = db::FieldType::kText;
  }
  // The row that comes back replaces the draft's, and its condition_id names the set that the next
  // step spares.
  row = is_new_ ? AddSourceField(library_, row) : SaveSourceField(library_, row);
  DeleteMadeConditions(row.condition_id);
  transaction.Commit();
}

void FieldDraft::Discard() {
  db::Transaction transaction(library_.services().engine);
  DeleteMadeConditions("");
  transaction.Commit();
}

// The id to spare is taken off the list first, and the rest are deleted. It must not be a view of
// an element of that list, which the erasing would change under it.
void FieldDraft::DeleteMadeConditions(std::string_view except) {
  std::erase(made_condition_ids_, except);
  DeleteConditionSets(library_, row.setup_id, made_condition_ids_);
  made_condition_ids_.clear();
}

}  // namespace qv
