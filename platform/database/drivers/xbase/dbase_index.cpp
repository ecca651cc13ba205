#include "platform/database/drivers/xbase/dbase_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/index_tree.h"
#include "platform/system/bytes.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

constexpr int64_t kPageSize = 512;  // places in both files are counted in pages

// The header of an NDX file, which is also how that of a tag in an MDX file begins.
constexpr size_t kRootAt = 0;
constexpr size_t kPagesAt = 4;
constexpr size_t kKeySizeAt = 12;
constexpr size_t kMostKeysAt = 14;
constexpr size_t kIsDoubleAt = 16;
constexpr size_t kEntrySizeAt = 18;
constexpr size_t kDistinctAt = 23;
constexpr size_t kExpressionAt = 24;
constexpr size_t kExpressionSize = 220;

// The rest of a tag's header.
constexpr int64_t kBlockSize = 1024;
constexpr size_t kKeyFlagsAt = 8;
constexpr size_t kKeyTypeAt = 9;
constexpr size_t kTagLanguageAt = 11;
constexpr size_t kHasFilterAt = 245;
constexpr size_t kHasKeysAt = 246;
constexpr size_t kFirstLeafAt = 248;
constexpr size_t kLastLeafAt = 252;
constexpr size_t kFilterAt = 762;
constexpr uint8_t kDescendingFlag = 0x08;
constexpr uint8_t kTagFlag = 0x10;
constexpr uint8_t kDistinctFlag = 0x40;

// The header of an MDX file. Its slots form a tree by name, whose root hangs from slot 0.
constexpr int64_t kMdxHeaderSize = 2048;
constexpr char kMdxVersion = 2;
constexpr size_t kCreatedAt = 1;
constexpr size_t kTableNameAt = 4;
constexpr size_t kBlockPagesAt = 20;
constexpr size_t kBlockSizeAt = 22;
constexpr size_t kIsProductionAt = 24;
constexpr size_t kSlotCountAt = 25;
constexpr size_t kSlotSizeAt = 26;
constexpr size_t kTagCountAt = 28;
constexpr size_t kMdxLanguageAt = 31;
constexpr size_t kFilePagesAt = 32;
constexpr size_t kUpdatedAt = 44;
constexpr size_t kSlotsAt = 512;
constexpr size_t kSlotSize = 32;
constexpr size_t kSlotNameAt = 4;
constexpr size_t kSlotNameSize = 10;
constexpr size_t kSlotFlagsAt = 15;
constexpr size_t kLeftSlotAt = 16;
constexpr size_t kRightSlotAt = 17;
constexpr size_t kParentSlotAt = 18;
constexpr size_t kSlotVersionAt = 19;
constexpr size_t kSlotTypeAt = 20;

size_t SlotAt(size_t slot) { return kSlotsAt + slot * kSlotSize; }

void StoreText(std::string& bytes, size_t offset, std::string_view text, size_t most) {
  text.copy(bytes.data() + offset, most);
}

Tag ReadTag(const File& file, std::string_view header) {
  const int64_t root = LoadLe<uint32_t>(header, kRootAt);
  Expect(root > 0 && (root + 1) * kPageSize <= file.Size(), "It ends too soon.");
  return {.expression = std::string(Trim(UpToZero(header.substr(kExpressionAt, kExpressionSize)))),
          .key_size = LoadLe<uint16_t>(header, kKeySizeAt),
          .distinct = header[kDistinctAt] != 0};
}

// A biased exponent, the sign with the count of digits, and two digits to a byte.
std::string DecimalKey(double number) {
  constexpr int kBias = 0x34;
  std::string digits;
  int exponent = 0;
  if (number != 0) {
    const std::string text = fmt::format("{:.14e}", std::abs(number));
    digits = ReplaceAll(text.substr(0, text.find('e')), ".", "");
    digits.erase(digits.find_last_not_of('0') + 1);
    exponent = IntVal(text.substr(text.find('e') + 1)) + 1;
  }
  std::string key(kDecimalKeySize, '\0');
  StoreLe<uint8_t>(key, 0, std::clamp(kBias + exponent, 0, 0xFF));
  StoreLe<uint8_t>(key, 1, (number < 0 ? 0x80 : 0) | digits.size() << 2 | 1);
  for (size_t i = 0; i < digits.size(); ++i) {
    char& pair = key[2 + i / 2];
    pair = static_cast<char>(pair | ((digits[i] - '0') << (i % 2 == 0 ? 4 : 0)));
  }
  return key;
}

// How the nodes of one tag look. An entry is its pointers and then its key, and a parent's last
// child has no key.
class Nodes {
 public:
  Nodes(IndexFormat format, const Tag& tag, DataType type)
      : mdx_(format == IndexFormat::kMdx), tag_(tag), type_(type) {}

  size_t most_keys() const { return (size() - first_entry() - sizeof(uint32_t)) / entry_size(); }

  NodeFormat Format() const {
    return {.size = size(),
            .most_children = most_keys() + 1,
            .leaf_room = most_keys(),
            .encode = [this](const TreeNode& node) { return Encode(node); }};
  }

  std::string Header(const Tree& tree, int64_t pages) const {
    std::string header(size(), '\0');
    StoreLe<uint32_t>(header, kRootAt, tree.root / kPageSize);
    StoreLe<uint32_t>(header, kPagesAt, pages);
    StoreLe<uint16_t>(header, kKeySizeAt, tag_.key_size);
    StoreLe<uint16_t>(header, kMostKeysAt, most_keys());
    StoreLe<uint16_t>(header, kIsDoubleAt, has_doubles());
    StoreLe<uint16_t>(header, kEntrySizeAt, entry_size());
    if (tag_.distinct) header[kDistinctAt] = mdx_ ? kDistinctFlag : 1;
    StoreText(header, kExpressionAt, tag_.expression, kExpressionSize);
    return header;
  }

 private:
  int64_t size() const { return mdx_ ? kBlockSize : kPageSize; }
  size_t first_entry() const { return mdx_ ? 8 : 4; }
  size_t key_offset() const { return mdx_ ? 4 : 8; }
  size_t entry_size() const { return key_offset() + (tag_.key_size + 3) / 4 * 4; }
  bool has_doubles() const {
    return type_ == DataType::kDate || (type_ == DataType::kNumber && !mdx_);
  }

  std::string StoredKey(std::string key) const {
    if (tag_.descending) InvertKey(key);
    if (type_ == DataType::kText) return key;
    const double number = FromSortableNumber(key);
    if (!has_doubles()) return DecimalKey(number);
    StoreLe<double>(key, 0, number);
    return key;
  }

  std::string Encode(const TreeNode& node) const {
    std::string bytes(size(), '\0');
    const size_t keys = node.entries.size() - (node.leaf ? 0 : 1);
    StoreLe<uint32_t>(bytes, 0, keys);
    for (size_t i = 0; i < node.entries.size(); ++i) {
      const TreeEntry& entry = node.entries[i];
      const size_t at = first_entry() + i * entry_size();
      if (node.leaf) {
        StoreLe<uint32_t>(bytes, at + key_offset() - sizeof(uint32_t), entry.record);
      } else {
        StoreLe<uint32_t>(bytes, at, entry.child / kPageSize);
      }
      if (i < keys) StoreText(bytes, at + key_offset(), StoredKey(entry.key), tag_.key_size);
    }
    return bytes;
  }

  bool mdx_;
  const Tag& tag_;
  DataType type_;
};

// Answers where the tag's part of the file ends.
int64_t WriteMdxTag(File& file, int64_t offset, const Tag& tag, const TagKeys& keys,
                    uint8_t language) {
  const Nodes nodes(IndexFormat::kMdx, tag, keys.type);
  const int64_t first_leaf = offset + kBlockSize;
  const Tree tree = WriteTree(file, first_leaf, keys.keys, nodes.Format());
  std::string header = nodes.Header(tree, (tree.end - first_leaf) / kPageSize);
  StoreLe<uint8_t>(
      header, kKeyFlagsAt,
      kTagFlag | (tag.descending ? kDescendingFlag : 0) | (tag.distinct ? kDistinctFlag : 0));
  header[kKeyTypeAt] = static_cast<char>(keys.type);
  StoreLe<uint8_t>(header, kTagLanguageAt, language);
  StoreLe<uint8_t>(header, kHasFilterAt, !tag.filter.empty());
  StoreLe<uint8_t>(header, kHasKeysAt, keys.last_record > 0);
  StoreLe<uint32_t>(header, kFirstLeafAt, first_leaf / kPageSize);
  StoreLe<uint32_t>(header, kLastLeafAt, tree.last_leaf / kPageSize);
  StoreText(header, kFilterAt, tag.filter, kExpressionSize);
  file.WriteAt(offset, header);
  return tree.end;
}

void LinkSlot(std::string& header, size_t slot) {
  const auto name = [&](size_t of) {
    return Slice(header, SlotAt(of) + kSlotNameAt, kSlotNameSize);
  };
  for (size_t parent = 0;;) {
    const size_t link = SlotAt(parent) + (name(slot) < name(parent) ? kLeftSlotAt : kRightSlotAt);
    if (header[link] == 0) {
      StoreLe<uint8_t>(header, link, slot);
      return StoreLe<uint8_t>(header, SlotAt(slot) + kParentSlotAt, parent);
    }
    parent = LoadLe<uint8_t>(header, link);
  }
}

std::string MdxHeader(const IndexFile& index, uint8_t language) {
  std::string header(kMdxHeaderSize, '\0');
  header[0] = kMdxVersion;
  StoreText(header, kCreatedAt, Today(), 3);
  StoreText(header, kUpdatedAt, Today(), 3);
  StoreText(header, kTableNameAt, Upper(TableNameOf(index.file)), 8);
  StoreLe<uint16_t>(header, kBlockPagesAt, kBlockSize / kPageSize);
  StoreLe<uint16_t>(header, kBlockSizeAt, kBlockSize);
  StoreLe<uint8_t>(header, kIsProductionAt, index.production);
  StoreLe<uint8_t>(header, kSlotCountAt, kMostMdxTags + 1);
  StoreLe<uint8_t>(header, kSlotSizeAt, kSlotSize);
  StoreLe<uint16_t>(header, kTagCountAt, index.tags.size());
  StoreLe<uint8_t>(header, kMdxLanguageAt, language);
  return header;
}

}  // namespace

IndexFile ReadNdx(const File& file) {
  const std::string header = file.ReadExactly(0, kPageSize);
  Expect(LoadLe<uint32_t>(header, kPagesAt) * kPageSize <= file.Size(), "It ends too soon.");
  return {.format = IndexFormat::kNdx, .tags = {ReadTag(file, header)}};
}

IndexFile ReadMdx(const File& file) {
  const std::string header = file.ReadExactly(0, kMdxHeaderSize);
  const size_t count = LoadLe<uint16_t>(header, kTagCountAt);
  Expect(header[0] == kMdxVersion && header[kSlotSizeAt] == kSlotSize && count <= kMostMdxTags,
         "It is not a dBASE IV index.");
  Expect(LoadLe<uint32_t>(header, kFilePagesAt) * kPageSize <= file.Size(), "It ends too soon.");
  IndexFile index{.format = IndexFormat::kMdx};
  for (size_t slot = 1; slot <= count; ++slot) {
    const std::string block =
        file.ReadExactly(LoadLe<uint32_t>(header, SlotAt(slot)) * kPageSize, kBlockSize);
    Tag& tag = index.tags.emplace_back(ReadTag(file, block));
    tag.name = Trim(UpToZero(Slice(header, SlotAt(slot) + kSlotNameAt, kSlotNameSize)));
    tag.descending = block[kKeyFlagsAt] & kDescendingFlag;
    if (block[kHasFilterAt]) tag.filter = Trim(UpToZero(Slice(block, kFilterAt, kExpressionSize)));
  }
  return index;
}

void WriteNdx(File& file, const Tag& tag, const KeySource& source) {
  const TagKeys keys = source(tag);
  const Nodes nodes(IndexFormat::kNdx, tag, keys.type);
  const Tree tree = WriteTree(file, kPageSize, keys.keys, nodes.Format());
  file.WriteAt(0, nodes.Header(tree, tree.end / kPageSize));
}

void WriteMdx(File& file, const IndexFile& index, uint8_t language, const KeySource& source) {
  std::string header = MdxHeader(index, language);
  int64_t end = kMdxHeaderSize;
  for (size_t slot = 1; slot <= index.tags.size(); ++slot) {
    const Tag& tag = index.tags[slot - 1];
    const TagKeys keys = source(tag);
    StoreLe<uint32_t>(header, SlotAt(slot), end / kPageSize);
    StoreText(header, SlotAt(slot) + kSlotNameAt, tag.name, kSlotNameSize);
    header[SlotAt(slot) + kSlotFlagsAt] = kTagFlag;
    header[SlotAt(slot) + kSlotVersionAt] = kMdxVersion;
    header[SlotAt(slot) + kSlotTypeAt] = static_cast<char>(keys.type);
    LinkSlot(header, slot);
    end = WriteMdxTag(file, end, tag, keys, language);
  }
  StoreLe<uint32_t>(header, kFilePagesAt, end / kPageSize);
  file.WriteAt(0, header);
}

}  // namespace qv::db::xbase
