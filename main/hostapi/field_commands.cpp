// The commands on a run's fields and on the values of its current record.

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "main/engine/run.h"
#include "main/hostapi/request.h"
#include "main/tables/opening/open_tables.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// What source and destination fields have in common.
struct Field {
  // An index into the whole list, not the number that a host uses. Where the entries belong to
  // tables A, B and A, the fields of A have the positions 0 and 2 but the numbers 1 and 2.
  size_t position;  // in gFieldMap or gDestnFields
  // The alias and the name are views into the map's entries and own no text, so a Field is for use
  // at once, before the map changes.
  std::string_view alias;
  std::string_view name;
  db::FieldType type;
  int size;
};

// The fields of the selected table, in the order in which a host numbers them.
std::vector<Field> FieldsOfTable(const Request& request) {
  std::vector<Field> fields;
  // A generic lambda, because source and destination entries are of different types that merely
  // share these member names.
  const auto collect = [&](const auto& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      if (!EqualsNoCase(Trim(entry.TableAlias), request.selected.table_alias)) continue;
      fields.push_back(
          {i, Trim(entry.FieldAlias), entry.FieldName, entry.FieldType, entry.FieldSize});
    }
  };
  const FieldMap& map = request.runtime.run().fields();
  request.selected.is_destination ? collect(map.gDestnFields) : collect(map.gFieldMap);
  return fields;
}

// Builds the list anew from the present selection, so it follows a change of table. Numbers start
// at 1, and a selection of 0, which stands for no field, is refused under the number of the
// command that asks.
Field SelectedField(const Request& request, int refusal, std::string_view command) {
  const std::vector<Field> fields = FieldsOfTable(request);
  const int number = request.selected.field_number;
  Require(number >= 1 && number <= std::ssize(fields), refusal,
          fmt::format("FIELDALIAS or FIELDNUM must be set before requesting {}.", command));
  return fields[number - 1];
}

// For source fields only, since a destination field's position counts in gDestnFields. Callers
// test is_destination first.
FieldMapEntry& SourceEntry(const Request& request, const Field& field) {
  return request.runtime.run().fields().gFieldMap[field.position];
}

// The aliases among which a field is selected: while a data request is answered, its table's own.
std::vector<std::string_view> FieldAliases(const Request& request) {
  std::vector<std::string_view> aliases;
  // These aliases come from the request itself, in the order of its values, so a number found
  // among them is also the place where SupplyValue stores.
  if (const DataRequest* data = request.session.data_request) {
    aliases.assign(data->field_aliases.begin(), data->field_aliases.end());
  } else {
    for (const Field& field : FieldsOfTable(request)) aliases.push_back(field.alias);
  }
  return aliases;
}

// From 1; 0 when there is no such field.
int NumberOfAlias(const Request& request, std::string_view alias) {
  const std::vector<std::string_view> aliases = FieldAliases(request);
  for (int i = 0; i < std::ssize(aliases); ++i) {
    if (EqualsNoCase(aliases[i], alias)) return i + 1;
  }
  return 0;
}

// Selects a field by its alias. Outside a field event or an answer the alias is only remembered,
// without a check and without changing the number. Otherwise it has to name a field of the
// selected table, whose number is then set with it.
void SelectFieldByAlias(Request& request) {
  Selection& selected = request.selected;
  selected.field_alias = Upper(request.message.NextText());
  if (!request.DuringFieldEvent() && !request.IsAnswer()) return;
  Require(!selected.table_alias.empty(), 40017, "Table alias must be set.");
  // An answer to a data request is about the requested table, whose fields no other table has.
  const DataRequest* data = request.session.data_request;
  const bool other_table = data && !EqualsNoCase(selected.table_alias, Trim(data->table_alias));
  // A 0 for the wrong table leads to the same refusal as an unknown alias.
  selected.field_number = other_table ? 0 : NumberOfAlias(request, selected.field_alias);
  Require(selected.field_number > 0, 40018,
          fmt::format("Field alias '{}' not found.", selected.field_alias));
}

// A write selects, a read tells the alias of the selected number. Outside a field event a read
// adds no result and is not refused.
void FieldAlias(Request& request) {
  if (request.IsWrite()) return SelectFieldByAlias(request);
  if (!request.DuringFieldEvent()) return;
  Require(!request.selected.table_alias.empty(), 40017, "Table alias must be set.");
  if (!request.IsRead()) return;
  const std::vector<std::string_view> aliases = FieldAliases(request);
  const int number = request.selected.field_number;
  Require(number >= 1 && number <= std::ssize(aliases), 40019,
          "FIELDNUM must be set before requesting FIELDALIAS.");
  request.AddText(aliases[number - 1]);
}

// In answer to a run's data request, a host numbers the fields of the whole setup.
int NumberInRequestedTable(const Request& request, int number) {
  const DataRequest* data = request.session.data_request;
  const std::vector<FieldMapEntry>& all = request.runtime.run().fields().gFieldMap;
  if (data == nullptr || all.empty()) return number;
  if (number < 1 || number > std::ssize(all)) return 0;
  const FieldMapEntry& entry = all[number - 1];
  if (!EqualsNoCase(Trim(entry.TableAlias), Trim(data->table_alias))) return 0;
  return NumberOfAlias(request, Trim(entry.FieldAlias));
}

void SelectFieldByNumber(Request& request) {
  const int number = request.message.NextNumber();
  if (request.DuringFieldEvent()) {
    Require(!request.selected.table_alias.empty(), 40017, "Table alias must be set.");
    // Only the upper limit is tested here. A number below 1 is stored as no valid selection, and
    // SelectedField refuses it when a command needs the field.
    const auto count = std::ssize(FieldAliases(request));
    Require(number <= count, 40020,
            fmt::format("FIELDNUM of {} is larger than FIELDCOUNT of {}.", number, count));
  }
  request.selected.field_number = NumberInRequestedTable(request, number);
}

void FieldNumber(Request& request) {
  if (request.IsWrite()) return SelectFieldByNumber(request);
  if (!request.IsRead() || !request.DuringFieldEvent()) return;
  Require(!request.selected.field_alias.empty(), 40021,
          "FIELDALIAS must be set before requesting FIELDNUM.");
  // The number that was set last, by alias or by number. It is not looked up again from the alias.
  request.AddNumber(request.selected.field_number);
}

// Refuses a write only; it does not make sure that the message is a read.
void RequireRead(const Request& request, int refusal, std::string_view command) {
  Require(!request.IsWrite(), refusal,
          fmt::format("{} may be used in a RECV operation only.", command));
}

void RequireFieldEvent(const Request& request, int refusal, std::string_view command) {
  Require(request.DuringFieldEvent(), refusal,
          fmt::format("{} option is available only from TRANSFERINIT (Recommended), TRANSFERROW, "
                      "or related events.",
                      command));
}

void RequireRow(const Request& request, int refusal, std::string_view command) {
  Require(request.During(kDuringTransferRow), refusal,
          fmt::format("{} option is available only from TRANSFERROW and related events.", command));
}

void FieldCount(Request& request) {
  RequireRead(request, 40030, "FIELDCOUNT");
  Require(request.DuringFieldEvent(), 40031,
          "FIELDCOUNT option is available only from TRANSFERINIT (Recommended), TRANSFERROW and "
          "related events.");
  Require(!request.selected.table_alias.empty(), 40032,
          "TABLEALIAS must be set before requesting FIELDCOUNT.");
  // Called only for its refusal when the selected table cannot be had; the table itself is not
  // needed for the count.
  request.SelectedTable(40033);
  request.AddNumber(fmt::format(" {}", FieldsOfTable(request).size()));  // hosts expect the blank
}

void FieldType(Request& request) {
  RequireRead(request, 40035, "FIELDTYPE");
  RequireFieldEvent(request, 40036, "FIELDTYPE");
  const db::FieldType type = SelectedField(request, 40037, "FIELDTYPE").type;
  // A counter is reported as a Long; every other type goes out under its own number.
  request.AddNumber(
      static_cast<int>(type == db::FieldType::kCounter ? db::FieldType::kLong : type));
}

void FieldSize(Request& request) {
  RequireRead(request, 40038, "FIELDSIZE");
  RequireFieldEvent(request, 40039, "FIELDSIZE");
  request.AddNumber(SelectedField(request, 40040, "FIELDSIZE").size);
}

bool IsCalculated(const Request& request, const Field& field) {
  // The order matters: a destination field must not reach SourceEntry, where its position would
  // pick an unrelated entry.
  return !request.selected.is_destination && SourceEntry(request, field).Calculated;
}

void FieldAttributes(Request& request) {
  RequireRead(request, 40041, "FIELDATTRIBUTES");
  RequireFieldEvent(request, 40041, "FIELDATTRIBUTES");
  const Field field = SelectedField(request, 40042, "FIELDATTRIBUTES");
  const TransferTable& table = request.SelectedTable(40016);
  // A calculated field has no column to look for, and a name may be missing from the table. Both
  // are answered with 0.
  const std::optional<int> column =
      IsCalculated(request, field) ? std::nullopt : table.FindField(field.name);
  request.AddNumber(column ? table.fields()[*column].Attributes : 0);
}

void FieldCalculated(Request& request) {
  RequireFieldEvent(request, 40043, "FIELDCALC");
  RequireRead(request, 40044, "FIELDCALC");
  request.AddNumber(IsCalculated(request, SelectedField(request, 40065, "FIELDCALC")));
}

// A read tells the alias of the destination field that a source field is linked to; any other
// operation sets the link. The test for a source field comes before both, because SourceEntry and
// Relink take a position in gFieldMap.
void LinkField(Request& request) {
  RequireFieldEvent(request, 40045, "FIELDALIASLINK");
  const Field field = SelectedField(request, 40046, "FIELDALIASLINK");
  Require(!request.selected.is_destination, 40047,
          "FIELDALIASLINK may only be set for source fields.");
  if (request.IsRead()) return request.AddText(SourceEntry(request, field).LinkedFieldAlias);

  const std::string alias = Upper(request.message.NextText());
  FieldMap& map = request.runtime.run().fields();
  const auto target = std::ranges::find_if(map.gDestnFields, [&](const DestnFieldEntry& entry) {
    return EqualsNoCase(Trim(entry.FieldAlias), alias);
  });
  Require(target != map.gDestnFields.end(), 40048,
          fmt::format("Linking FIELDALIAS '{}' not found.", alias));
  // Both arguments are positions from 0, the first in gFieldMap and the second in gDestnFields: a
  // match on the third destination entry passes 2.
  map.Relink(field.position, target - map.gDestnFields.begin());
}

// Numbers go out as they are. Anything else is sent as text, and what the host loses by that is
// logged first, under the alias given.
void AddValue(Request& request, std::string_view field_alias, db::FieldType type,
              const Value& value) {
  if (db::IsNumeric(type)) return request.AddNumber(value);
  LogWhatTheHostLoses(request.runtime.run(), field_alias, value);
  request.AddText(value.ToText());
}

Value ValueOfType(db::FieldType type, std::string text) {
  if (!db::IsNumeric(type)) return text;
  // A whole number is tried first and kept as an integer, so that a long one does not lose digits:
  // "12" is taken here, while "12.5" is left to Val. Types that are not numeric, dates among them,
  // keep the text as it came.
  if (const std::optional<int64_t> whole = ParseInteger(text)) return *whole;
  return Val(text);
}

// Takes one value that the host answers. During a data request it goes into the request's values
// at the selected number, otherwise into the current value of the selected source field. In both
// cases it is stored as it was sent, without ValueOfType.
void SupplyValue(Request& request) {
  const DataRequest* data = request.session.data_request;
  const int number = request.selected.field_number;
  if (data == nullptr) {  // outside a request, an answer sets a source field's current value
    const Field field = SelectedField(request, 40028, "FIELDVALUE");
    Require(!request.selected.is_destination, 40067, "Only source fields take an answer.");
    SourceEntry(request, field).CurrentValue = request.NextValue();
    return;
  }
  // The limit is the number of requested values, not the field count of the selected table.
  Require(number >= 1 && number <= std::ssize(data->values), 40028,
          "FIELDALIAS or FIELDNUM must be set before requesting FIELDVALUE.");
  data->values[number - 1] = request.NextValue();
}

// A linked field would overwrite a value put into the record, so it takes the value itself.
void SetDestinationValue(Request& request, const Field& field, TransferTable& table) {
  std::string value = request.NextValue();
  for (FieldMapEntry& entry : request.runtime.run().fields().gFieldMap) {
    if (entry.LinkedTableId == table.description().TableId &&
        EqualsNoCase(Trim(entry.LinkedFieldAlias), field.alias)) {
      // Converted to the source field's type, since it now stands for the source's value. The
      // first linked entry that matches takes it, and the record itself is not touched.
      entry.CurrentValue = ValueOfType(entry.FieldType, std::move(value));
      return;
    }
  }
  // Reached only by fields without a link. A table that is updated manually takes no value here,
  // and the host is not told of it.
  if (table.description().ManualUpdate) return;
  request.runtime.run().StoreValue(table, field.name, ValueOfType(field.type, std::move(value)));
}

void SetSourceValue(Request& request, const Field& field, TransferTable& table) {
  const Value value = ValueOfType(field.type, request.NextValue());
  Require(
      table.description().kind().in_engine, 40029,
      fmt::format("Field value may not be set for source file {}.", request.selected.table_alias));
  // An edit is begun only where none is in progress, so several values set in one record go into
  // the same edit.
  if (table.record_state() == RecordState::kNothing) table.BeginEdit();
  request.runtime.run().StoreValue(table, field.name, value);
}

void FieldValue(Request& request) {
  // Answers come first because they are allowed outside TRANSFERROW, which the next check demands
  // of reads and writes.
  if (request.IsAnswer()) return SupplyValue(request);
  RequireRow(request, 40027, "FIELDVALUE");
  const Field field = SelectedField(request, 40028, "FIELDVALUE");
  TransferTable& table = request.SelectedTable(40016);
  const bool of_destination = request.selected.is_destination;
  if (request.IsRead()) {
    // A destination's value is read from its table's record, a source's from the current value in
    // the field map, where answers and linked values are put as well.
    AddValue(request, field.alias, field.type,
             of_destination ? table.dvFv(table.FieldPosition(field.name))
                            : SourceEntry(request, field).CurrentValue);
  } else if (request.IsWrite()) {
    (of_destination ? SetDestinationValue : SetSourceValue)(request, field, table);
  }
}

// Starts from a source field in both directions, but they reach different places: a write sets the
// source field's own current value, as it was sent, and a read gives the value that now stands in
// the linked destination field.
void LinkedFieldValue(Request& request) {
  RequireRow(request, 40022, "LINKEDFIELDVALUE");
  const Field field = SelectedField(request, 40023, "LINKEDFIELDVALUE");
  const Selection& selected = request.selected;
  if (request.IsWrite()) {
    Require(!selected.is_destination, 40024,
            fmt::format("Only source fields may be specified for LINKEDFIELDVALUE. You specified "
                        "the destination table {}.",
                        selected.table_alias));
    SourceEntry(request, field).CurrentValue = request.NextValue();
  } else if (request.IsRead()) {
    Require(!selected.is_destination, 40025,
            "Only field values for source tables may be received for LINKEDFIELDVALUE.");
    const FieldMapEntry& entry = SourceEntry(request, field);
    // Looked up by the link's table, not by the selected one. A field without a link to an open
    // table is refused with 40026.
    const TransferTable* table = request.tables.FindOpen(entry.LinkedTableId);
    Require(table != nullptr, 40026,
            fmt::format("Table alias '{}' not found.", selected.table_alias));
    // Alias, type and position are the destination field's, so the value is sent, and any loss
    // logged, as that field's and not as the source's.
    AddValue(request, entry.LinkedFieldAlias, entry.DestnFieldType,
             table->dvFv(table->FieldPosition(entry.DestnFieldName)));
  }
}

// FIELDALIAS and FIELDNUM select only on a write, whereas the two SET codes go straight to the
// selecting functions, whatever the operation is.
constexpr HostCommand kFieldCommands[] = {
    {QV_FIELDALIAS, FieldAlias},     {QV_SETFIELDALIAS, SelectFieldByAlias},
    {QV_FIELDNUM, FieldNumber},      {QV_SETFIELDNUM, SelectFieldByNumber},
    {QV_FIELDCOUNT, FieldCount},     {QV_FIELDTYPE, FieldType},
    {QV_FIELDSIZE, FieldSize},       {QV_FIELDATTRIBUTES, FieldAttributes},
    {QV_FIELDCALC, FieldCalculated}, {QV_FIELDALIASLINK, LinkField},
    {QV_FIELDVALUE, FieldValue},     {QV_LINKEDFIELDVALUE, LinkedFieldValue},
};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const HostCommand> FieldCommands() { return kFieldCommands; }

}  // namespace qv
