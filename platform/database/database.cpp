/*
 * Holds what databases share whatever their driver: finding a table by name, creating one,
 * stamping its structure and altering its fields. AlterTable changes nothing in place. It works
 * out the new definition from the old one, with ApplyChanges for the fields and CarryOver for the
 * indexes, and then has ReplaceTable build a fresh table, filled from the old one record by
 * record.
 */
#include "platform/database/database.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// A field of a table that is being rebuilt, and where its values come from.
struct RebuiltField {
  FieldDef def;
  std::optional<int> old_position;
};

FieldDef ChangedField(const FieldChange& change) {
  FieldDef field{change.NewName, change.Type, FieldTypeSize(change.Type, change.Size),
                 change.Attributes};
  // A counter is stored as a long that increments itself, so the type is replaced after the size
  // was worked out from the requested one.
  if (field.type == FieldType::kCounter) {
    field.type = FieldType::kLong;
    field.attributes |= kAutoIncrement;
  }
  return field;
}

std::vector<RebuiltField> ApplyChanges(const TableDef& old,
                                       const std::vector<FieldChange>& changes) {
  std::vector<RebuiltField> fields;
  for (const FieldDef& field : old.fields) fields.push_back({field, fields.size()});
  for (const FieldChange& change : changes) {
    if (change.OldName.empty()) {
      // An added field has no old position, which tells AlterTable that there is no value to move.
      fields.push_back({ChangedField(change), std::nullopt});
    } else if (const std::optional<int> position = old.FindField(change.OldName)) {
      // Names are looked up in the old definition, so the order of renames does not matter: A to B
      // and B to A swap the two. A change for an unknown field is skipped.
      fields[*position].def = ChangedField(change);
    }
  }
  // Dropped fields go last, since until here a field's index in `fields` must equal its position
  // in the old table.
  std::erase_if(fields, [](const RebuiltField& field) {
    return field.def.name.empty() || field.def.type == FieldType::kNone;
  });
  return fields;
}

// The index under the new names of its fields; none when one of them is dropped.
std::optional<IndexDef> CarryOver(IndexDef index, const TableDef& old,
                                  const std::vector<RebuiltField>& fields) {
  for (IndexField& key : index.fields) {
    const std::optional<int> position = old.FindField(key.name);
    const auto kept = std::ranges::find(fields, position, &RebuiltField::old_position);
    // Without the test of `position`, an unknown name would match an added field, as both hold no
    // position.
    if (!position || kept == fields.end()) return std::nullopt;
    key.name = kept->def.name;
  }
  return index;
}

}  // namespace

std::string QuoteName(std::string_view name) { return "[" + ReplaceAll(name, "]", "]]") + "]"; }

std::optional<std::string> Database::FindTable(std::string_view table) {
  std::optional<std::string> found;
  for (std::string& name : TableNames()) {
    // An exact match replaces one that differs in case, wherever it comes in the list; among the
    // latter the first is kept.
    if (name == table || (!found && EqualsNoCase(name, table))) found = std::move(name);
  }
  return found;
}

void Database::CreateTable(const TableDef& def) {
  // ReplaceTable would put the new table in the place of an existing one, so the name is tested
  // first.
  if (HasTable(def.name)) {
    throw Error(kTableExists, fmt::format("Table '{}' already exists.", def.name));
  }
  ReplaceTable(def, [](Table&) {});
}

DateTime StructureStamp(const TableDef& def) {
  std::string structure;
  for (const FieldDef& field : def.fields) {
    structure += fmt::format("{} {} {} {};", field.name, static_cast<int>(field.type), field.size,
                             field.attributes);
  }
  for (const IndexDef& index : def.indexes) structure += index.name + IndexExpression(index.fields);

  uint64_t digest = 0xcbf29ce484222325;  // FNV-1a, since libraries store the stamp
  for (const unsigned char byte : structure) digest = (digest ^ byte) * 0x100000001b3;
  // Takes the digest apart like a number with mixed bases: 47 gives 47 % 20 = 7, hence 1987, and
  // leaves 2, hence March. The braces below evaluate from left to right, which keeps the stamp the
  // same for the same structure.
  const auto take = [&](int range) {
    return static_cast<int>(std::exchange(digest, digest / range) % range);
  };
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): every day of these ranges exists
  return *DateTime::FromCivil(
      {1980 + take(20), 1 + take(12), 1 + take(28), take(24), take(60), take(60)});
}

void AlterTable(Database& database, std::string_view table, const std::vector<FieldChange>& changes,
                const ValueMover& move, const std::function<void()>& after_each_record) {
  const TableDef old = database.Describe(table);
  const std::vector<RebuiltField> fields = ApplyChanges(old, changes);

  TableDef def{.name = old.name};
  for (const RebuiltField& field : fields) def.fields.push_back(field.def);
  for (const IndexDef& index : old.indexes) {
    if (auto kept = CarryOver(index, old, fields)) def.indexes.push_back(std::move(*kept));
  }

  database.ReplaceTable(def, [&](Table& fresh) {
    for (const auto source = database.OpenTable(old.name); source->HasRecord();
         source->MoveNext()) {
      fresh.AddNew();
      for (int field = 0; field < std::ssize(fields); ++field) {
        // An added field keeps what AddNew gave it.
        if (!fields[field].old_position) continue;
        const Value& value = source->Get(*fields[field].old_position);
        move ? move(fresh, field, value) : fresh.Set(field, value);
      }
      fresh.Update();
      if (after_each_record) after_each_record();
    }
  });
}

}  // namespace qv::db
