/*
 * Sets field widths by type first and by the given Size only after that, then has the fields
 * placed in the line.
 */
#include "main/tables/text/text_width.h"

#include <utility>

#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kNumberWidth = 13;
constexpr int kUnsizedTextWidth = 255;
constexpr int kMemoWidth = 64000;

}  // namespace

int TextWidth(const FieldHeaderEntry& field, std::string_view date_format) {
  if (db::IsLarge(field.Type)) return kMemoWidth;
  if (field.Type == db::FieldType::kCounter) return kNumberWidth;
  if (field.Type == db::FieldType::kDate) return static_cast<int>(Length(date_format));
  // Large fields, counters and dates never get here; a Size of 0 becomes 13 for a number and 255
  // for the rest.
  if (field.Size > 0) return field.Size;
  return db::IsNumeric(field.Type) ? kNumberWidth : kUnsizedTextWidth;
}

FieldHeader LayOutText(FieldHeader header, const TableDescription& table) {
  for (FieldHeaderEntry& field : header) field.Size = TextWidth(field, table.DateFormat);
  return LayOut(std::move(header));
}

}  // namespace qv
