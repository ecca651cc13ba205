/*
 * Turns values into short cell texts, and finds for the columns of a grid the matching fields of
 * an opened table, whose types and attributes they take.
 */
#include "main/tables/browse/row_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr size_t kMostCharactersShown = 255;

}  // namespace

std::string ShownText(const Value& value) {
  if (value.IsBinary()) return fmt::format("({} bytes)", value.text().size());
  if (!value.IsText()) return value.ToText();
  const std::string_view shown = Left(value.text(), kMostCharactersShown);
  // Equal sizes mean that nothing was cut, so a text just at the limit gets no dots.
  if (shown.size() == value.text().size()) return value.text();
  return std::string(shown) + "...";
}

RowSource::RowSource(FieldHeader columns) : columns_(std::move(columns)) {}

std::vector<int> RowSource::MatchColumns(const FieldHeader& fields) {
  if (columns_.empty()) columns_ = fields;
  std::vector<int> positions;
  for (FieldHeaderEntry& column : columns_) {
    const auto is_meant = [&](const FieldHeaderEntry& field) {
      return EqualsNoCase(field.Name, column.Name);
    };
    // The columns of a text file can share a name, so the search begins behind the last one found.
    auto field = std::find_if(fields.begin() + (positions.empty() ? 0 : positions.back() + 1),
                              fields.end(), is_meant);
    // Columns may stand in another order than the fields: for columns B, A and fields A, B nothing
    // is left behind B, so the whole table is searched.
    if (field == fields.end()) field = std::ranges::find_if(fields, is_meant);
    if (field == fields.end()) {
      throw Error(db::kNameNotFound, fmt::format("Field name '{}' not found!", Upper(column.Name)));
    }
    column.Type = field->Type;
    column.Attributes = field->Attributes;
    positions.push_back(static_cast<int>(field - fields.begin()));
  }
  return positions;
}

}  // namespace qv
