#include "platform/database/drivers/paradox/table_design.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::db::paradox {
namespace {

constexpr size_t kLongestName = 25;
constexpr size_t kMostFields = 255;
constexpr int kLongestAlpha = 255;
constexpr int kWidestKeyedRecord = 1350;
constexpr int kWidestUnkeyedRecord = 4000;
constexpr int kMemoLeader = 20;

// These versions have no type for a truth or a long integer, and version 3 has no large fields.
Field DesignField(const FieldDef& def, Version version) {
  const bool has_blobs = version >= Version::k4;
  switch (def.type) {
    case FieldType::kYesNo:
    case FieldType::kByte:
    case FieldType::kInteger:
      return {def.name, Type::kShort, 2};
    case FieldType::kLong:
    case FieldType::kCounter:
    case FieldType::kSingle:
    case FieldType::kDouble:
      return {def.name, Type::kNumber, 8};
    case FieldType::kCurrency:
      return {def.name, Type::kMoney, 8};
    case FieldType::kDate:
      return {def.name, Type::kDate, 4};
    case FieldType::kText:
      return {def.name, Type::kAlpha,
              def.size > 0 ? std::min(def.size, kLongestAlpha) : kLongestAlpha};
    case FieldType::kMemo:
      if (!has_blobs) return {def.name, Type::kAlpha, kLongestAlpha};
      return {def.name, Type::kMemo, kMemoLeader + kBlobPointerSize};
    case FieldType::kLongBinary:
      if (has_blobs) return {def.name, Type::kBinary, kBlobPointerSize};
      break;
    case FieldType::kNone:
      break;
  }
  throw Error(kInvalidArgument,
              fmt::format("This kind of table has no type for the field '{}'.", def.name));
}

int CountKeyFields(const TableDef& def, const TableHeader& header) {
  const IndexDef* primary = def.PrimaryIndex();
  if (!primary) return 0;
  int count = 0;
  for (const IndexField& field : primary->fields) {
    if (def.FieldPosition(field.name) != count || header.fields[count].is_blob()) {
      throw Error(kInvalidArgument,
                  fmt::format("The primary key of Paradox table '{}' must be its first fields, in "
                              "their order, and none of them a memo.",
                              def.name));
    }
    ++count;
  }
  return count;
}

}  // namespace

TableHeader DesignTable(const TableDef& def, Version version) {
  TableHeader header{.version = version};
  for (const FieldDef& wanted : def.fields) {
    if (Length(wanted.name) > kLongestName || !header.code_page->CanEncode(wanted.name) ||
        wanted.name.find_first_of({"[]{}()\"\0", 8}) != std::string::npos) {
      throw Error(kInvalidName, fmt::format("'{}' isn't a valid name.", wanted.name));
    }
    Field& field = header.fields.emplace_back(DesignField(wanted, version));
    field.offset = header.record_size;
    header.record_size += field.size;
  }
  header.key_fields = CountKeyFields(def, header);
  const int widest = header.key_fields > 0 ? kWidestKeyedRecord : kWidestUnkeyedRecord;
  if (header.fields.size() > kMostFields || header.record_size > widest) {
    throw Error(kRecordTooWide,
                fmt::format("Table '{}' can have at most {} fields and {} bytes in a record.",
                            def.name, kMostFields, widest));
  }
  return header;
}

}  // namespace qv::db::paradox
