/*
 * Makes the engine's errors by pairing a number from the header with a sentence that names the
 * table, field, index or file concerned. The functions keep no state and return the error without
 * throwing it. Only NullRefused has to choose: it looks for a field of the table in the refusal's
 * text and then, through the table's indexes, decides whether the null was a key's or a required
 * field's.
 */
#include "platform/database/errors.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/database/table_def.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// As SQLite names a column ("t.name") or a server does ("column \"name\"").
bool NamesField(std::string_view message, std::string_view field) {
  // Both are put in one case, so a message that spells the field in another case than the table's
  // definition still matches.
  const std::string text = Upper(message);
  const std::string name = Upper(field);
  if (Contains(text, "\"" + name + "\"")) return true;
  for (size_t at = text.find("." + name); at != text.npos; at = text.find("." + name, at + 1)) {
    const size_t end = at + 1 + name.size();
    // The name must end here: for the field Key, "Songs.Key" matches but "Songs.KeyNo" does not,
    // and the search goes on behind it.
    if (end == text.size() ||
        !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
      return true;
    }
  }
  return false;
}

}  // namespace

Error TableNotFound(std::string_view table) {
  return {kTableNotFound, fmt::format("Couldn't find table '{}'.", table)};
}

Error TableInUse(std::string_view table) {
  return {kTableInUse, fmt::format("Couldn't lock table '{}'; currently in use.", table)};
}

Error IndexNotFound(std::string_view table, std::string_view index) {
  return {kIndexNotFound, fmt::format("'{}' isn't an index of '{}'.", index, table)};
}

Error NoCurrentIndex(std::string_view table) {
  return {kNoCurrentIndex, fmt::format("Can't seek in '{}' without a current index.", table)};
}

Error ReadOnly(std::string_view name) {
  return {kReadOnly, fmt::format("Couldn't update; '{}' is read-only.", name)};
}

Error DuplicateKey(std::string_view table) {
  return {kDuplicateKey, fmt::format("Can't have duplicate key in '{}'.", table)};
}

Error NullKey(std::string_view table) {
  return {kNullKey, fmt::format("A key or required field of '{}' can't be null.", table)};
}

Error RequiredField(std::string_view table, std::string_view field) {
  return {kRequiredField, fmt::format("The field '{}.{}' can't contain a null value because the "
                                      "Required property for this field is set to True.  Enter a "
                                      "value in this field.",
                                      table, field)};
}

// The first field, in the table's order, that the message names settles the answer. A refusal that
// names none of them comes back unchanged.
Error NullRefused(const TableDef& def, const Error& refusal) {
  for (const FieldDef& field : def.fields) {
    if (!NamesField(refusal.what(), field.name)) continue;
    const bool indexed = std::ranges::any_of(def.indexes, [&](const IndexDef& index) {
      return std::ranges::any_of(index.fields, [&](const IndexField& part) {
        return EqualsNoCase(part.name, field.name);
      });
    });
    return indexed ? refusal : RequiredField(def.name, field.name);
  }
  return refusal;
}

Error RecordDeleted() { return {kRecordDeleted, "Record is deleted."}; }

Error Corrupted(std::string_view file) {
  return {kCorrupted, fmt::format("'{}' is corrupted or isn't a database.", file)};
}

}  // namespace qv::db
