/*
 * Compares the columns that a step wants with those a table has, and passes only the differences
 * to ModifyStructure. Asking again for a structure already reached therefore changes nothing. The
 * format version is read from and written to the library's parameters row.
 */
#include "main/library/upgrade/upgrade.h"

#include <algorithm>

#include "main/library/library_writes.h"
#include "main/library/modify_structure.h"
#include "platform/system/text.h"

namespace qv::upgrade {
namespace {

int LongestValue(db::Database& database, std::string_view table, std::string_view column) {
  size_t longest = 0;
  for (const auto rows = database.OpenTable(table); rows->HasRecord(); rows->MoveNext()) {
    longest = std::max(longest, Length(rows->Get(column).ToText()));
  }
  return static_cast<int>(longest);
}

// Returns nothing when the column already fits. Otherwise a change with only an old name drops,
// one with only a new name adds, and one with both alters.
std::optional<db::FieldChange> ChangeTo(const Upgrade& upgrade, std::string_view table,
                                        const db::FieldDef& wanted) {
  const std::optional<db::FieldDef> old = upgrade.FindColumn(table, wanted.name);
  if (wanted.type == db::FieldType::kNone) {
    return old ? std::optional(db::FieldChange{.OldName = old->name}) : std::nullopt;
  }
  int size = db::FieldTypeSize(wanted.type, wanted.size);
  if (!old) return db::FieldChange{.NewName = wanted.name, .Size = size, .Type = wanted.type};

  if (wanted.type == db::FieldType::kText) {
    // Asking for 66 when the longest value has 80 characters gives 80; when it has 20, the column
    // shrinks to 66.
    size = std::max(size, LongestValue(upgrade.database(), table, old->name));
  }
  if (old->type == wanted.type && old->size == size) return std::nullopt;
  return db::FieldChange{old->name, old->name, size, wanted.type, old->attributes};
}

}  // namespace

// As text, "1.03" < "1.16" < "1.16a", but "1.9" would rank above "1.16".
bool Upgrade::VersionIsBelow(std::string_view version) const {
  const std::optional<ParametersRow> parameters = library.tblParameters.Find({});
  return parameters && parameters->version < version;
}

void Upgrade::SetVersion(std::string_view version) {
  ChangeParameters(library, [&](ParametersRow& parameters) { parameters.version = version; });
}

// Describes the table anew on each call, so changes by earlier steps are seen.
std::optional<db::FieldDef> Upgrade::FindColumn(std::string_view table,
                                                std::string_view column) const {
  const db::TableDef def = database().Describe(table);
  const std::optional<int> position = def.FindField(column);
  if (!position) return std::nullopt;
  return def.fields[*position];
}

void Upgrade::ChangeColumns(const std::vector<Columns>& wanted) {
  for (const auto& [tables, columns] : wanted) {
    for (const std::string_view table : tables) {
      std::vector<db::FieldChange> changes;
      for (const db::FieldDef& column : columns) {
        if (auto change = ChangeTo(*this, table, column)) changes.push_back(*change);
      }
      if (!changes.empty()) ModifyStructure(library.services(), database(), table, changes);
    }
  }
}

}  // namespace qv::upgrade
