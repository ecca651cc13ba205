#include "platform/database/drivers/xbase/dbf_layout.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/errors.h"
#include "platform/system/bytes.h"
#include "platform/system/date_time.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

// The header is one part for the table, one for each field, and an end mark.
constexpr int kPartSize = 32;
constexpr char kEndOfFields = 0x0D;

constexpr size_t kHeaderSizeAt = 8;
constexpr size_t kRecordSizeAt = 10;
constexpr size_t kEncryptedAt = 15;
constexpr size_t kProductionIndexAt = 28;
constexpr size_t kLanguageAt = 29;

constexpr size_t kNameSize = 10;
constexpr size_t kTypeAt = 11;
constexpr size_t kOffsetAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kDecimalsAt = 17;
constexpr size_t kFlagsAt = 18;
constexpr char kNullableFlag = 0x02;
constexpr char kNullFlagsType = '0';

constexpr int kLongestText = 254;
constexpr uint8_t kWithoutMemos = 0x03;
constexpr uint8_t kWindowsLanguage = 0x03;

struct Version {
  uint8_t mark;
  Dialect dialect;
  bool visual = false;
};

// The first three are those that are written, in the order of Dialect.
constexpr Version kVersions[] = {
    {0x83, Dialect::kDbase3},          {0x8B, Dialect::kDbase4}, {0xF5, Dialect::kFoxPro},
    {kWithoutMemos, Dialect::kDbase3}, {0x43, Dialect::kDbase4}, {0x63, Dialect::kDbase4},
    {0xCB, Dialect::kDbase4},          {0xFB, Dialect::kFoxPro}, {0x30, Dialect::kFoxPro, true},
    {0x31, Dialect::kFoxPro, true},
};

struct Limits {
  size_t fields;
  int record_size;
};

constexpr Limits kLimits[] = {{128, 4000}, {255, 4000}, {255, 65000}};  // by Dialect

struct Languages {
  int code_page;
  std::string_view marks;
};

constexpr Languages kLanguages[] = {
    {437, "\x01\x09\x0B\x0D\x0F\x11\x15\x18\x19\x1B"},
    {737, "\x6A"},
    {850, "\x02\x0A\x0E\x10\x12\x14\x16\x1A\x1D\x25\x37"},
    {852, "\x1F\x22\x23\x40\x64"},
    {857, "\x6B"},
    {860, "\x24"},
    {861, "\x67"},
    {863, "\x1C\x6C"},
    {865, "\x08\x17\x66"},
    {866, "\x26\x65"},
    {874, "\x50\x7C"},
    {932, "\x13\x7B"},
    {936, "\x4D\x7A"},
    {949, "\x4E\x79"},
    {950, "\x4F\x78"},
    {1250, "\xC8"},
    {1251, "\xC9"},
    {1253, "\xCB"},
    {1254, "\xCA"},
    {1255, "\x7D"},
    {1256, "\x7E"},
    {1257, "\xCC"},
};

const CodePage& CodePageOf(const PagedFile& file, char language) {
  for (const auto& [number, marks] : kLanguages) {
    if (marks.find(language) != marks.npos) return RequireCodePage(file.name(), number);
  }
  return CodePage::Windows1252();
}

bool HasValidWidth(const DbfField& field, bool visual) {
  switch (field.type) {
    case 'C':
    case 'N':
    case 'F':
      return field.width > 0;
    case 'D':
      return field.width == 8;
    case 'L':
      return field.width == 1;
    // Other programs use these types of Visual FoxPro in tables of every version.
    case 'I':
      return field.width == 4;
    case 'B':
    case 'T':
    case 'Y':
      return field.width == 8;
    default:
      return field.is_memo() && field.width == (visual ? 4 : 10);
  }
}

// Visual FoxPro's fields of variable length, and its blobs.
constexpr std::string_view kUnreadTypes = "VQW";

void ReadFields(const PagedFile& file, std::string_view header, DbfLayout& layout) {
  int offset = 1;
  int nullable = 0;
  int null_flags = 0;
  for (size_t at = kPartSize; at + kPartSize <= header.size() && header[at] != kEndOfFields;
       at += kPartSize) {
    const std::string_view part = header.substr(at, kPartSize);
    DbfField field{.name = layout.code_page->Decode(Trim(UpToZero(part.substr(0, kTypeAt)))),
                   .type = part[kTypeAt],
                   .width = LoadLe<uint8_t>(part, kWidthAt),
                   .decimals = LoadLe<uint8_t>(part, kDecimalsAt),
                   .offset = offset};
    // Some programs put the high byte of a long text's width where the decimals go.
    if (const int wide = LoadLe<uint16_t>(part, kWidthAt);
        field.type == 'C' && offset + wide <= layout.record_size) {
      field.width = wide;
    }
    offset += field.width;
    if (field.type == 'B' && !layout.visual && field.width != 8) field.type = 'G';  // a memo
    if (layout.visual && field.type == kNullFlagsType) {
      Expect(nullable <= field.width * 8, "Its null flags are too few.");
      null_flags = field.offset;
      continue;
    }
    if (layout.visual && kUnreadTypes.find(field.type) != kUnreadTypes.npos) {
      throw Unreadable(file.name(), fmt::format("Its field '{}' is of a type of Visual FoxPro that "
                                                "is not read: varchar, varbinary or blob.",
                                                field.name));
    }
    if (layout.visual && (part[kFlagsAt] & kNullableFlag)) field.null_bit = nullable++;
    Expect(!field.name.empty() && HasValidWidth(field, layout.visual),
           "A field has no name, or a type or a width that is not known.");
    layout.fields.push_back(std::move(field));
  }
  Expect(!layout.fields.empty() && offset == layout.record_size, "Its fields do not add up.");
  for (DbfField& field : layout.fields) {
    if (!field.null_bit) continue;
    Expect(null_flags > 0 && null_flags + *field.null_bit / 8 < offset, "It has no null flags.");
    *field.null_bit += null_flags * 8;
  }
}

std::string ValidName(const std::string& name, const CodePage& code_page) {
  const auto is_allowed = [](unsigned char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c >= 0x80;
  };
  std::string upper = Upper(name);
  if (Length(upper) > kNameSize || !std::ranges::all_of(upper, is_allowed) ||
      !code_page.CanEncode(upper)) {
    throw Error(kInvalidName,
                fmt::format("'{}' isn't a valid name. A field of this kind of table is named with "
                            "at most {} letters, digits and underscores.",
                            name, kNameSize));
  }
  return upper;
}

// A number gets the width of the longest that its type has.
DbfField DesignField(const FieldDef& def, Dialect dialect) {
  switch (def.type) {
    case FieldType::kYesNo:
      return {.type = 'L', .width = 1};
    case FieldType::kByte:
      return {.type = 'N', .width = 3};
    case FieldType::kInteger:
      return {.type = 'N', .width = 6};
    case FieldType::kLong:
    case FieldType::kCounter:
      return {.type = 'N', .width = 11};
    case FieldType::kCurrency:
      return {.type = 'N', .width = 21, .decimals = 4};
    case FieldType::kSingle:
    case FieldType::kDouble:
      return {.type = 'N', .width = kDoubleWidth, .decimals = 15};
    case FieldType::kDate:
      return {.type = 'D', .width = 8};
    case FieldType::kText:
      return {.type = 'C', .width = def.size > 0 ? std::min(def.size, kLongestText) : kLongestText};
    case FieldType::kMemo:
      return {.type = 'M', .width = 10};
    case FieldType::kLongBinary:
      if (dialect != Dialect::kDbase3) return {.type = 'G', .width = 10};
      break;
    case FieldType::kNone:
      break;
  }
  throw Error(kInvalidArgument,
              fmt::format("This kind of table has no type for the field '{}'.", def.name));
}

}  // namespace

FieldDef DbfField::def() const {
  const FieldType stored = type == 'C'                  ? FieldType::kText
                           : type == 'M'                ? FieldType::kMemo
                           : is_memo()                  ? FieldType::kLongBinary
                           : type == 'D' || type == 'T' ? FieldType::kDate
                           : type == 'L'                ? FieldType::kYesNo
                           : type == 'I'                ? FieldType::kLong
                           : type == 'Y'                ? FieldType::kCurrency
                                                        : FieldType::kDouble;
  return {.name = name, .type = stored, .size = FieldTypeSize(stored, width)};
}

bool DbfLayout::has_memos() const { return std::ranges::any_of(fields, &DbfField::is_memo); }

const DbfField* DbfLayout::Find(std::string_view name) const {
  const auto found = std::ranges::find_if(
      fields, [name](const DbfField& field) { return EqualsNoCase(field.name, name); });
  return found == fields.end() ? nullptr : &*found;
}

DbfLayout ReadLayout(PagedFile& file) {
  const std::string start = file.Read(0, kPartSize);
  const Version* version = std::ranges::find(kVersions, LoadLe<uint8_t>(start, 0), &Version::mark);
  if (version == std::end(kVersions)) {
    throw Unreadable(file.name(), "It is not a dBASE III, dBASE IV or FoxPro table.");
  }
  if (start[kEncryptedAt] == 1) throw Unreadable(file.name(), "It is encrypted.");
  DbfLayout layout{.dialect = version->dialect,
                   .visual = version->visual,
                   .language = LoadLe<uint8_t>(start, kLanguageAt),
                   .code_page = &CodePageOf(file, start[kLanguageAt]),
                   .header_size = LoadLe<uint16_t>(start, kHeaderSizeAt),
                   .record_size = LoadLe<uint16_t>(start, kRecordSizeAt)};
  ReadFields(file, file.Read(0, layout.header_size), layout);
  return layout;
}

DbfLayout DesignLayout(const TableDef& def, Dialect dialect) {
  DbfLayout layout{.dialect = dialect,
                   .language = kWindowsLanguage,
                   .code_page = &CodePage::Windows1252(),
                   .header_size = static_cast<int>(def.fields.size() + 1) * kPartSize + 1};
  for (const FieldDef& wanted : def.fields) {
    DbfField& field = layout.fields.emplace_back(DesignField(wanted, dialect));
    field.name = ValidName(wanted.name, *layout.code_page);
    field.offset = layout.record_size;
    layout.record_size += field.width;
  }
  const Limits& most = kLimits[static_cast<int>(dialect)];
  if (layout.fields.size() > most.fields || layout.record_size > most.record_size) {
    throw Error(kRecordTooWide,
                fmt::format("Table '{}' can have at most {} fields and {} bytes in a record.",
                            def.name, most.fields, most.record_size));
  }
  return layout;
}

std::string EmptyDbf(const DbfLayout& layout, bool has_production_index) {
  std::string bytes(kPartSize, '\0');
  const uint8_t with_memos = kVersions[static_cast<int>(layout.dialect)].mark;
  StoreLe<uint8_t>(bytes, 0, layout.has_memos() ? with_memos : kWithoutMemos);
  bytes.replace(kDateAt, 3, Today());
  StoreLe<uint16_t>(bytes, kHeaderSizeAt, layout.header_size);
  StoreLe<uint16_t>(bytes, kRecordSizeAt, layout.record_size);
  StoreLe<uint8_t>(bytes, kProductionIndexAt, has_production_index);
  StoreLe<uint8_t>(bytes, kLanguageAt, layout.language);
  for (const DbfField& field : layout.fields) {
    std::string part = layout.code_page->Encode(field.name);
    part.resize(kPartSize);
    const bool fox = layout.dialect == Dialect::kFoxPro;
    part[kTypeAt] = field.type == 'G' && !fox ? 'B' : field.type;
    if (fox) StoreLe<uint32_t>(part, kOffsetAt, field.offset);
    StoreLe<uint8_t>(part, kWidthAt, field.width);
    StoreLe<uint8_t>(part, kDecimalsAt, field.decimals);
    bytes += part;
  }
  return bytes + kEndOfFields + kEndOfFile;
}

std::string Today() {
  const CivilTime now = DateTime::Now().Civil();
  return {static_cast<char>(now.year - 1900), static_cast<char>(now.month),
          static_cast<char>(now.day)};
}

}  // namespace qv::db::xbase
