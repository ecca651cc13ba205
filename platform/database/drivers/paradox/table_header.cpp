#include "platform/database/drivers/paradox/table_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <concepts>
#include <span>
#include <utility>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/errors.h"
#include "platform/system/bytes.h"

namespace qv::db::paradox {
namespace {

constexpr size_t kRecordSizeAt = 0x00;
constexpr size_t kHeaderSizeAt = 0x02;
constexpr size_t kFileKindAt = 0x04;
constexpr size_t kBlockKilobytesAt = 0x05;
constexpr size_t kRecordsAt = 0x06;
constexpr size_t kUsedBlocksAt = 0x0A;
constexpr size_t kFileBlocksAt = 0x0C;
constexpr size_t kFirstBlockAt = 0x0E;
constexpr size_t kLastBlockAt = 0x10;
constexpr size_t kIndexRootAt = 0x1E;
constexpr size_t kIndexLevelsAt = 0x20;
constexpr size_t kFieldCountAt = 0x21;
constexpr size_t kKeyFieldsAt = 0x23;
constexpr size_t kOldEncryptionAt = 0x25;
constexpr size_t kSortOrderAt = 0x29;
constexpr size_t kTableChangeCountAt = 0x2C;  // in an index: that of the table it is valid for
constexpr size_t kChangeCountAt = 0x2D;
constexpr size_t kWriteProtectedAt = 0x38;
constexpr size_t kVersionAt = 0x39;
constexpr size_t kMostBlocksAt = 0x3A;
constexpr size_t kTableMarkAt = 0x3E;
constexpr size_t kFirstFreeBlockAt = 0x4D;
constexpr size_t kUsedHeaderSizeAt = 0x51;
constexpr size_t kCommonSize = 0x58;

// What tables have besides from version 4 on.
constexpr size_t kExtensionSizeAt = 0x56;
constexpr size_t kExtendedVersionAt = 0x58;
constexpr size_t kEncryptionAt = 0x5C;
constexpr size_t kNextFieldNumberAt = 0x64;
constexpr size_t kFieldNumbersPlaceAt = 0x66;
constexpr size_t kCodePageAt = 0x6A;
constexpr size_t kExtensionMarkAt = 0x6C;
constexpr size_t kSortNamePlaceAt = 0x6E;
constexpr size_t kExtendedSize = 0x78;
constexpr uint32_t kEncryptionIsExtended = 0xFF00FF00;

enum FileKind : char { kKeyedTable = 0, kPrimaryIndex = 1, kUnkeyedTable = 2 };

// Paradox keeps room in the header for its own pointers to the table's name and to each field's.
constexpr size_t kPointerSize = 4;

struct TypeFacts {
  Type type;
  FieldType stored;
  int size = 0;  // 0 where the field says
};

constexpr TypeFacts kTypes[] = {
    {Type::kAlpha, FieldType::kText},        {Type::kDate, FieldType::kDate, 4},
    {Type::kShort, FieldType::kInteger, 2},  {Type::kLong, FieldType::kLong, 4},
    {Type::kMoney, FieldType::kCurrency, 8}, {Type::kNumber, FieldType::kDouble, 8},
    {Type::kLogical, FieldType::kYesNo, 1},  {Type::kMemo, FieldType::kMemo},
    {Type::kBinary, FieldType::kLongBinary}, {Type::kFormattedMemo, FieldType::kLongBinary},
    {Type::kOle, FieldType::kLongBinary},    {Type::kGraphic, FieldType::kLongBinary},
    {Type::kTime, FieldType::kDate, 4},      {Type::kTimestamp, FieldType::kDate, 8},
    {Type::kCounter, FieldType::kLong, 4},   {Type::kDecimal, FieldType::kDouble, 17},
    {Type::kBytes, FieldType::kLongBinary},
};

const TypeFacts& FactsOf(Type type) {
  const TypeFacts* facts = std::ranges::find(kTypes, type, &TypeFacts::type);
  Expect(facts != std::end(kTypes), "A field's type is not known.");
  return *facts;
}

bool IsExtended(Version version) { return version > Version::k35; }
size_t TableNameSize(Version version) { return version >= Version::k7 ? 261 : 79; }

template <class Number>
void StoreSize(std::string& bytes, size_t offset, std::integral auto size) {
  StoreLe<Number>(bytes, offset, Fitting<Number>(size));
}

void CheckReadable(const PagedFile& file, std::string_view start) {
  const auto version = LoadLe<Version>(start, kVersionAt);
  if (version < Version::k30 || version > Version::k7 ||
      (start[kFileKindAt] != kKeyedTable && start[kFileKindAt] != kUnkeyedTable)) {
    throw Unreadable(file.name(), "It is not a table of Paradox 3 to 7.");
  }
  auto encryption = LoadLe<uint32_t>(start, kOldEncryptionAt);
  if (encryption == kEncryptionIsExtended) encryption = LoadLe<uint32_t>(start, kEncryptionAt);
  if (encryption != 0) throw Unreadable(file.name(), "It is encrypted.");
}

void ReadFields(std::string_view bytes, TableHeader& header) {
  const size_t count = LoadLe<uint16_t>(bytes, kFieldCountAt);
  const size_t types = IsExtended(header.version) ? kExtendedSize : kCommonSize;
  size_t name = types + 2 * count + kPointerSize * (count + 1) + TableNameSize(header.version);
  int offset = 0;
  for (size_t i = 0; i < count; ++i) {
    Expect(name < bytes.size(), "The names of its fields are missing.");
    const std::string_view spelt = UpToZero(bytes.substr(name));
    const TypeFacts& facts = FactsOf(LoadLe<Type>(bytes, types + 2 * i));
    const Field& field = header.fields.emplace_back(
        Field{.name = header.code_page->Decode(spelt),
              .type = facts.type,
              .size = facts.size > 0 ? facts.size : LoadLe<uint8_t>(bytes, types + 2 * i + 1),
              .offset = offset});
    Expect(!spelt.empty() && field.size >= (field.is_blob() ? kBlobPointerSize : 1),
           "A field has no name or no size.");
    Expect(!field.is_blob() || std::cmp_greater_equal(i, header.key_fields), "A key is a memo.");
    name += spelt.size() + 1;
    offset += field.size;
  }
  Expect(count > 0 && offset == header.record_size && std::cmp_less_equal(header.key_fields, count),
         "Its fields do not add up.");
}

std::string CommonPart(const TableHeader& table, FileKind kind, size_t fields) {
  std::string bytes(kCommonSize, '\0');
  bytes[kFileKindAt] = kind;
  StoreSize<uint16_t>(bytes, kFieldCountAt, fields);
  StoreLe<uint8_t>(bytes, kSortOrderAt, table.sort_order);
  StoreLe<Version>(bytes, kVersionAt, table.version);
  return bytes;
}

void AppendTypes(std::string& bytes, std::span<const Field> fields) {
  for (const Field& field : fields) {
    AppendLe<Type>(bytes, field.type);
    AppendLe<uint8_t>(bytes, Fitting<uint8_t>(field.size));
  }
}

void AppendFileName(std::string& bytes, const TableHeader& table, std::string_view file_name) {
  std::string name = table.code_page->Encode(file_name);
  name.resize(TableNameSize(table.version) - 1);
  bytes += name + '\0';
}

// The fields' numbers and the sort order's name follow the fields' names.
void FinishExtension(std::string& bytes, const TableHeader& header) {
  StoreLe<uint32_t>(bytes, kOldEncryptionAt, kEncryptionIsExtended);
  StoreSize<uint16_t>(bytes, kExtensionSizeAt, kExtendedSize - kCommonSize);
  for (const size_t at : {kExtendedVersionAt, kExtendedVersionAt + 2}) {
    StoreSize<uint16_t>(bytes, at, 0x100 | static_cast<int>(header.version));
  }
  StoreSize<uint16_t>(bytes, kNextFieldNumberAt, header.fields.size() + 1);
  StoreLe<uint16_t>(bytes, kCodePageAt, 1252);
  StoreLe<uint16_t>(bytes, kExtensionMarkAt, 0x0101);
  StoreSize<uint16_t>(bytes, kFieldNumbersPlaceAt, bytes.size() - kCommonSize);
  for (size_t number = 1; number <= header.fields.size(); ++number)
    AppendLe<uint16_t>(bytes, Fitting<uint16_t>(number));
  StoreSize<uint16_t>(bytes, kSortNamePlaceAt, bytes.size() - kCommonSize);
  bytes += "ascii";
  bytes += '\0';
}

void StoreCounts(std::string& bytes, const Counts& counts) {
  StoreLe<uint32_t>(bytes, kRecordsAt, counts.records);
  StoreLe<uint16_t>(bytes, kUsedBlocksAt, counts.used_blocks);
  StoreLe<uint16_t>(bytes, kFileBlocksAt, counts.file_blocks);
  StoreLe<uint16_t>(bytes, kMostBlocksAt, counts.file_blocks);
  StoreLe<uint16_t>(bytes, kFirstBlockAt, counts.first_block);
  StoreLe<uint16_t>(bytes, kLastBlockAt, counts.last_block);
  StoreLe<uint16_t>(bytes, kFirstFreeBlockAt, counts.first_free_block);
}

std::string Padded(std::string bytes, int record_size, int block_size) {
  constexpr size_t kUnit = kIndexHeaderSize;
  StoreSize<uint16_t>(bytes, kRecordSizeAt, record_size);
  StoreSize<uint8_t>(bytes, kBlockKilobytesAt, block_size / 1024);
  StoreSize<uint16_t>(bytes, kUsedHeaderSizeAt, bytes.size());
  bytes.resize((bytes.size() + kUnit - 1) / kUnit * kUnit);
  StoreSize<uint16_t>(bytes, kHeaderSizeAt, bytes.size());
  return bytes;
}

}  // namespace

FieldDef Field::def() const {
  const FieldType stored = FactsOf(type).stored;
  return {name, stored, FieldTypeSize(stored, size), type == Type::kCounter ? kAutoIncrement : 0};
}

int TableHeader::key_size() const {
  return std::cmp_less(key_fields, fields.size()) ? fields[key_fields].offset : record_size;
}

bool TableHeader::has_blobs() const { return std::ranges::any_of(fields, &Field::is_blob); }

TableHeader ReadHeader(PagedFile& file) {
  const std::string start = file.Read(0, kExtendedSize);
  CheckReadable(file, start);
  TableHeader header{
      .version = LoadLe<Version>(start, kVersionAt),
      .header_size = LoadLe<uint16_t>(start, kHeaderSizeAt),
      .block_size = LoadLe<uint8_t>(start, kBlockKilobytesAt) * 1024,
      .record_size = LoadLe<uint16_t>(start, kRecordSizeAt),
      .key_fields = start[kFileKindAt] == kKeyedTable ? LoadLe<uint16_t>(start, kKeyFieldsAt) : 0,
      .sort_order = LoadLe<uint8_t>(start, kSortOrderAt),
      .change_count = LoadLe<uint8_t>(start, kChangeCountAt),
      .write_protected = start[kWriteProtectedAt] != 0};
  Expect(header.record_size + kBlockHeaderSize <= header.block_size && header.block_size <= 32768,
         "Its records do not fit its blocks.");
  if (const int number = LoadLe<uint16_t>(start, kCodePageAt);
      IsExtended(header.version) && number) {
    header.code_page = &RequireCodePage(file.name(), number);
  }
  ReadFields(file.Read(0, header.header_size), header);
  return header;
}

Counts ReadCounts(PagedFile& file) {
  const std::string bytes = file.Read(0, kCommonSize);
  return {.records = LoadLe<uint32_t>(bytes, kRecordsAt),
          .used_blocks = LoadLe<uint16_t>(bytes, kUsedBlocksAt),
          .file_blocks = LoadLe<uint16_t>(bytes, kFileBlocksAt),
          .first_block = LoadLe<uint16_t>(bytes, kFirstBlockAt),
          .last_block = LoadLe<uint16_t>(bytes, kLastBlockAt),
          .first_free_block = LoadLe<uint16_t>(bytes, kFirstFreeBlockAt)};
}

void WriteCounts(PagedFile& file, const Counts& counts) {
  std::string bytes = file.Read(0, kCommonSize);
  StoreCounts(bytes, counts);
  file.Write(0, bytes);
}

std::string EmptyTableFile(const TableHeader& header, std::string_view file_name) {
  std::string bytes =
      CommonPart(header, header.key_fields > 0 ? kKeyedTable : kUnkeyedTable, header.fields.size());
  StoreSize<uint16_t>(bytes, kKeyFieldsAt, header.key_fields);
  StoreLe<uint8_t>(bytes, kChangeCountAt, header.change_count);
  StoreLe<uint16_t>(bytes, kTableMarkAt, 0x0F1F);
  if (IsExtended(header.version)) bytes.resize(kExtendedSize);
  AppendTypes(bytes, header.fields);
  bytes.append(kPointerSize * (header.fields.size() + 1), '\0');
  AppendFileName(bytes, header, file_name);
  for (const Field& field : header.fields) bytes += header.code_page->Encode(field.name) + '\0';
  if (IsExtended(header.version)) FinishExtension(bytes, header);
  return Padded(std::move(bytes), header.record_size, header.block_size);
}

std::string IndexHeader(const TableHeader& table, const IndexShape& shape,
                        std::string_view file_name) {
  std::string bytes = CommonPart(table, kPrimaryIndex, table.key_fields);
  StoreCounts(bytes, shape.counts);
  StoreLe<uint16_t>(bytes, kIndexRootAt, shape.root);
  StoreLe<uint8_t>(bytes, kIndexLevelsAt, shape.levels);
  StoreLe<uint8_t>(bytes, kTableChangeCountAt, table.change_count);
  AppendTypes(bytes, std::span(table.fields).first(table.key_fields));
  bytes.append(kPointerSize, '\0');
  AppendFileName(bytes, table, file_name);
  return Padded(std::move(bytes), shape.entry_size, shape.block_size);
}

}  // namespace qv::db::paradox
