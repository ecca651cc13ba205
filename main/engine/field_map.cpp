/*
 * Loads the fields of a setup, links each source field to its destination field, and refuses a
 * setup that is not fit to run. FillSrcDestnArrays loads the sources first, then the destinations,
 * and then sets the links through Relink, which a run can also call later. Only after that can it
 * check that each destination table is fed. A field's number less one is its position in its
 * array, and FieldPosition guards that step.
 */
#include "main/engine/field_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "main/engine/given_value.h"
#include "main/engine/run_context.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kDestinationFieldMissing = 40504;

// Everything refers to a field by its number, so the numbers must run from 1 without a gap.
std::vector<FieldRow> NumberedFields(const Library& library, std::string_view setup_id, Side side) {
  Services& services = library.services();
  std::vector<FieldRow> rows = library.FieldsOf(side, setup_id);
  if (rows.empty() || rows.front().field_order != 1) {
    RefuseRun(services.user, fmt::format("You must define at least one {} table for this {}.",
                                         side == Side::kSource ? "source" : "destination",
                                         services.settings.gSetupAlias));
  }
  // Called for its check alone. The rows must be in ascending order with no number twice: then 1,
  // 2, 4 has a last number above its count of 3 and is refused.
  FieldPosition(services, rows.back().field_order, rows.size());
  return rows;
}

}  // namespace

bool FieldMapEntry::IsPhysical() const {
  // The flag alone does not decide. A field with a plain name in brackets is still not physical
  // when its options give it a value.
  return !Calculated && FieldName.starts_with('[') && !Contains(FieldName, "[{") &&
         !HasGivenValue(options);
}

void FieldMap::FillSrcDestnArrays(const Library& library, std::string_view setup_id) {
  Services& services = library.services();
  std::map<std::string, std::string> aliases;
  for (const TableRow& table : library.TablesOf(setup_id)) {
    aliases[table.table_id] = table.table_alias;
  }

  *this = {};
  // The map was emptied just before, so loading again does not add to an earlier load, and the
  // revision starts over from 0.
  for (const FieldRow& row : NumberedFields(library, setup_id, Side::kSource)) {
    gFieldMap.push_back({.TableAlias = Upper(aliases[row.table_id]),
                         .TableId = row.table_id,
                         .FieldName = row.field_name,
                         .FieldAlias = Upper(row.field_alias),
                         .FieldType = row.field_type,
                         .FieldSize = row.field_size,
                         .Calculated = row.calculated,
                         .options = row});
  }
  // This asks the library's row and not FieldMapEntry::IsLinked, which stays false until Relink
  // has run below.
  const auto is_linked = [](const FieldMapEntry& field) {
    return field.options.IsLinked() && !IsBlank(field.options.linked_field_alias);
  };
  // Checked before the destinations are loaded, so a setup without links gets this message even if
  // it has no destination table either.
  if (std::ranges::none_of(gFieldMap, is_linked)) {
    RefuseRun(services.user,
              "You must link at least one pair of fields in order to perform transfer.");
  }

  for (const FieldRow& row : NumberedFields(library, setup_id, Side::kDestination)) {
    // Unlike those of the source, these aliases keep their case.
    gDestnFields.push_back({.TableId = row.table_id,
                            .TableAlias = aliases[row.table_id],
                            .FieldName = row.field_name,
                            .FieldAlias = row.field_alias,
                            .FieldType = row.field_type,
                            .FieldSize = row.field_size,
                            .Excluded = !row.include});
  }

  for (size_t source = 0; source < gFieldMap.size(); ++source) {
    if (!is_linked(gFieldMap[source])) continue;
    const FieldRow& row = gFieldMap[source].options;
    // The table is compared too, since fields of two destination tables may share an alias. Case
    // and surrounding blanks do not count.
    const auto linked = std::ranges::find_if(gDestnFields, [&](const DestnFieldEntry& field) {
      return field.TableId == row.linked_table_id &&
             EqualsNoCase(Trim(field.FieldAlias), Trim(row.linked_field_alias));
    });
    // The link names a field that is not among the destinations. Going on would pass Relink a
    // position past the end.
    if (linked == gDestnFields.end()) {
      FailRun(services, "FillSrcDestnArray",
              Error(kDestinationFieldMissing,
                    "Destination field record is missing! (Initializing files)"));
    }
    Relink(source, linked - gDestnFields.begin());
  }
  // This reads what Relink has copied, so it must wait until all links are set.
  RefuseUnfedDestinations(library, setup_id);
}

// A destination that no field feeds would get one empty record for each record read: a link that
// was moved to another destination leaves its table that way, and so do links only to fields that
// are left out.
void FieldMap::RefuseUnfedDestinations(const Library& library, std::string_view setup_id) const {
  for (const TableRow& table : library.TablesOf(setup_id)) {
    if (table.side() != Side::kDestination) continue;
    const auto feeds = [&](const FieldMapEntry& field) {
      return field.LinkedTableId == table.table_id && !field.Excluded;
    };
    if (std::ranges::none_of(gFieldMap, feeds)) {
      RefuseRun(library.services().user,
                fmt::format("No field is linked to destination table '{}', so every record "
                            "written into it would be empty.  Link its fields, or delete the "
                            "table from the {}.",
                            table.table_alias, library.services().settings.gSetupAlias));
    }
  }
}

// Both positions are checked before anything changes, so a bad one throws and leaves the old link
// whole. The destination's details are copied: a later change to gDestnFields reaches the source
// field only through another Relink.
void FieldMap::Relink(size_t source, size_t destination) {
  FieldMapEntry& field = gFieldMap.at(source);
  const DestnFieldEntry& linked = gDestnFields.at(destination);
  field.LinkedTableId = linked.TableId;
  field.LinkedFieldAlias = linked.FieldAlias;
  field.DestnFieldName = linked.FieldName;
  field.DestnFieldType = linked.FieldType;
  field.DestnFieldSize = linked.FieldSize;
  field.Excluded = linked.Excluded;
  ++revision_;
}

size_t FieldPosition(Services& services, int field_order, size_t count) {
  // The count is unsigned, and cmp_greater compares it with the int without converting either.
  // Among 3 fields, number 3 gives position 2, while 0 and 4 are refused.
  if (field_order < 1 || std::cmp_greater(field_order, count)) RefuseCorruptedSetup(services);
  return field_order - 1;
}

}  // namespace qv
