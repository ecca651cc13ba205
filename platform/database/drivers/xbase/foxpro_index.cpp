/*
 * Reads FoxPro index files into tags and writes them from keys. Reading follows the option bits of
 * the first header and takes only headers and, for a CDX, the nodes of its directory; the keys of
 * the tags themselves stay unread. For writing, a KeySource gives the keys, WriteTree lays out
 * 512-byte nodes by a NodeFormat made here, and the header goes out last because it holds the root
 * that the tree returned. A CDX is written as several compact indexes plus one that finds them.
 */
#include "platform/database/drivers/xbase/foxpro_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/xbase/index_tree.h"
#include "platform/system/bytes.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

constexpr int64_t kNodeSize = 512;

// Every header.
constexpr size_t kFoxRootAt = 0;
constexpr size_t kFreeListAt = 4;
constexpr size_t kFoxKeySizeAt = 12;
constexpr size_t kOptionsAt = 14;
constexpr uint8_t kDistinctOption = 0x01;
constexpr uint8_t kFilterOption = 0x08;
constexpr uint8_t kCompactOption = 0x20;
constexpr uint8_t kCompoundOption = 0x40;
constexpr uint8_t kDirectoryOption = 0x80;

// The header of a plain IDX file.
constexpr size_t kEndAt = 8;
constexpr size_t kPlainExpressionAt = 16;
constexpr size_t kPlainFilterAt = 236;
constexpr size_t kPlainExpressionSize = 220;

// The header of a compact index. The expression and the filter follow it, each with a zero byte.
constexpr int64_t kCompactHeaderSize = 1024;
constexpr size_t kSignatureAt = 15;
constexpr size_t kCollationAt = 494;
constexpr size_t kDescendingAt = 502;
constexpr size_t kFilterPlaceAt = 504;
constexpr size_t kFilterSizeAt = 506;
constexpr size_t kExpressionSizeAt = 510;
constexpr size_t kExpressionsAt = 512;

// Every node.
constexpr uint16_t kRootNode = 1;
constexpr uint16_t kLeafNode = 2;
constexpr size_t kCountAt = 2;
constexpr size_t kRightAt = 8;
constexpr size_t kEntriesAt = 12;

// A compact leaf. For each key it has a few bytes of bit fields: the record, how much of the key
// before it is repeated, and how much filler ends it. The rest of each key lies at the node's end.
constexpr size_t kRecordBitsAt = 20;
constexpr size_t kRepeatBitsAt = 21;
constexpr size_t kFillerBitsAt = 22;
constexpr size_t kFieldBytesAt = 23;
constexpr size_t kFieldsAt = 24;

// A CDX file begins with an index of its tags' names, whose "records" are the places of the tags.
constexpr size_t kTagNameSize = 10;
constexpr size_t kMostTags = 1000;

uint64_t LowBits(uint64_t number, int bits) { return number & ((uint64_t{1} << bits) - 1); }

uint8_t Options(const Tag& tag) {
  return (tag.distinct ? kDistinctOption : 0) | (tag.filter.empty() ? 0 : kFilterOption);
}

// Makes the first 12 bytes of a node. A tree of one node is root and leaf at once, so both bits
// are set.
std::string NodeStart(const TreeNode& node) {
  std::string bytes;
  AppendLe<uint16_t>(bytes, (node.root ? kRootNode : 0) | (node.leaf ? kLeafNode : 0));
  AppendLe<uint16_t>(bytes, node.entries.size());
  AppendLe<int32_t>(bytes, static_cast<int32_t>(node.left));  // none is -1
  AppendLe<int32_t>(bytes, static_cast<int32_t>(node.right));
  return bytes;
}

// Pointers inside entries are big-endian, unlike the header's and the sibling links: record 5
// becomes 00 00 00 05.
void AppendPointer(std::string& bytes, int64_t pointer) {
  AppendLe<uint32_t>(bytes, SwapBytes(static_cast<uint32_t>(pointer)));
}

// Packs the nodes of one compact index. What Format returns keeps this object's address, so the
// object must outlive the WriteTree call.
class CompactNodes {
 public:
  // A count can reach the key size, so it gets that number's width. For 10-byte keys and a last
  // record of 1000, two counts of 4 bits and a record of 10 need 3 bytes, and the record then gets
  // all 16 bits left over. The later members are computed from earlier ones, so their declaration
  // order matters.
  CompactNodes(size_t key_size, const TagKeys& keys)
      : key_size_(key_size),
        filler_(keys.type == DataType::kText ? ' ' : '\0'),
        count_bits_(static_cast<int>(std::bit_width(key_size))),
        field_bytes_(std::max(
            3, (static_cast<int>(std::bit_width(keys.last_record)) + 2 * count_bits_ + 7) / 8)),
        record_bits_(std::min(32, field_bytes_ * 8 - 2 * count_bits_)) {}

  NodeFormat Format() const {
    return {
        .size = kNodeSize,
        .most_children = (kNodeSize - kEntriesAt) / (key_size_ + 2 * sizeof(uint32_t)),
        .leaf_room = kNodeSize - kFieldsAt,
        .cost =
            [this](const std::string& key, const std::string& previous) {
              // Must equal what Leaf writes for the key; too small a cost would overfill the node,
              // and its free space would wrap around.
              return field_bytes_ + Cut(key, previous).rest.size();
            },
        .encode = [this](const TreeNode& node) { return node.leaf ? Leaf(node) : Parent(node); }};
  }

 private:
  struct Parts {
    size_t repeated;
    std::string_view rest;
    size_t filler;
  };

  // For a key of nothing but filler, npos plus 1 wraps to 0 and the result is empty.
  std::string_view Bare(std::string_view key) const {
    return key.substr(0, key.find_last_not_of(filler_) + 1);
  }

  // Filler is dropped before the comparison. After SMALL, SMITH in a 10-byte key has 2 bytes
  // repeated, ITH as its rest and 5 of filler, which add up to the key size. A key equal to the
  // one before has an empty rest. No key may be longer than key_size_.
  Parts Cut(std::string_view key, std::string_view previous) const {
    key = Bare(key);
    const size_t repeated = std::ranges::mismatch(key, Bare(previous)).in1 - key.begin();
    return {repeated, key.substr(repeated), key_size_ - key.size()};
  }

  std::string Leaf(const TreeNode& node) const {
    std::string fields;
    std::string rests;
    std::string_view previous;
    for (const TreeEntry& entry : node.entries) {
      const auto [repeated, rest, filler] = Cut(entry.key, previous);
      // With 16 record bits and 4-bit counts, record 5 with 2 repeated and 5 filler is 0x520005.
      // The next line cuts its 8 little-endian bytes to 05 00 52, losing only zeros.
      AppendLe<uint64_t>(fields, entry.record | (repeated | filler << count_bits_) << record_bits_);
      fields.resize(fields.size() - sizeof(uint64_t) + field_bytes_);
      // The first key's rest ends the node and later ones go before it, so fields and rests grow
      // towards each other.
      rests.insert(0, rest);
      previous = entry.key;
    }
    const size_t free = kNodeSize - kFieldsAt - fields.size() - rests.size();
    std::string bytes = NodeStart(node);
    AppendLe<uint16_t>(bytes, free);
    AppendLe<uint32_t>(bytes, LowBits(~uint64_t{0}, record_bits_));
    bytes.append(2, static_cast<char>(LowBits(0xFF, count_bits_)));
    for (const int size : {record_bits_, count_bits_, count_bits_, field_bytes_}) {
      AppendLe<uint8_t>(bytes, size);
    }
    return bytes + fields + std::string(free, '\0') + rests;
  }

  // Keys stay whole here, each with two pointers of 4 bytes, so a node holds at most 27 entries
  // for a 10-byte key.
  static std::string Parent(const TreeNode& node) {
    std::string bytes = NodeStart(node);
    for (const TreeEntry& entry : node.entries) {
      bytes += entry.key;
      AppendPointer(bytes, entry.record);
      AppendPointer(bytes, entry.child);
    }
    return bytes;
  }

  size_t key_size_;
  char filler_;
  int count_bits_;
  int field_bytes_;
  int record_bits_;
};

// The default puts the nodes right behind the header, and it needs header to be declared first.
struct CompactPlace {
  int64_t header = 0;
  int64_t nodes = header + kCompactHeaderSize;
};

// Answers where its nodes end.
int64_t WriteCompact(File& file, CompactPlace place, const Tag& tag, const TagKeys& keys,
                     uint8_t options) {
  const CompactNodes nodes(tag.key_size, keys);
  const Tree tree = WriteTree(file, place.nodes, keys.keys, nodes.Format());
  std::string header(kExpressionsAt, '\0');
  StoreLe<uint32_t>(header, kFoxRootAt, tree.root);
  StoreLe<uint16_t>(header, kFoxKeySizeAt, tag.key_size);
  StoreLe<uint8_t>(header, kOptionsAt, Options(tag) | kCompactOption | options);
  StoreLe<uint8_t>(header, kSignatureAt, 1);
  StoreLe<uint16_t>(header, kDescendingAt, tag.descending);
  // The place counts from the start of the expressions, and the sizes include the zero byte: for
  // NAME without a filter these three fields are 5, 1 and 5.
  StoreLe<uint16_t>(header, kFilterPlaceAt, tag.expression.size() + 1);
  StoreLe<uint16_t>(header, kFilterSizeAt, tag.filter.size() + 1);
  StoreLe<uint16_t>(header, kExpressionSizeAt, tag.expression.size() + 1);
  header += tag.expression + '\0' + tag.filter;
  // The padding supplies the zero byte that ends the filter, so the two texts must leave room for
  // it.
  header.resize(kCompactHeaderSize);
  file.WriteAt(place.header, header);
  return tree.end;
}

Tag ReadTagStart(const File& file, std::string_view header) {
  const int64_t root = LoadLe<uint32_t>(header, kFoxRootAt);
  Expect(root > 0 && root + kNodeSize <= file.Size(), "It ends too soon.");
  return {.key_size = LoadLe<uint16_t>(header, kFoxKeySizeAt),
          .distinct = (header[kOptionsAt] & kDistinctOption) != 0};
}

Tag ReadPlainTag(const File& file, std::string_view header) {
  Tag tag = ReadTagStart(file, header);
  tag.expression = Trim(UpToZero(header.substr(kPlainExpressionAt, kPlainExpressionSize)));
  if (header[kOptionsAt] & kFilterOption) {
    tag.filter = Trim(UpToZero(header.substr(kPlainFilterAt, kPlainExpressionSize)));
  }
  return tag;
}

Tag ReadCompactTag(const File& file, int64_t offset) {
  const std::string header = file.ReadExactly(offset, kCompactHeaderSize);
  Tag tag = ReadTagStart(file, header);
  const std::string_view expressions = std::string_view(header).substr(kExpressionsAt);
  const std::string_view expression = UpToZero(expressions);
  // Without a zero byte, the filter's start below would lie past the end of the text.
  Expect(expression.size() < expressions.size(), "An expression has no end.");
  tag.expression = Trim(expression);
  if (header[kOptionsAt] & kFilterOption) {
    tag.filter = Trim(UpToZero(expressions.substr(expression.size() + 1)));
  }
  tag.descending = header[kDescendingAt] != 0;
  // No collation and MACHINE both mean plain byte order; only another name marks the tag as
  // collated.
  const std::string_view collation = Trim(UpToZero(Slice(header, kCollationAt, 8)));
  tag.collated = !collation.empty() && !EqualsNoCase(collation, "MACHINE");
  return tag;
}

// Adds the tags that one leaf of the directory names.
void ReadTagsOfLeaf(const File& file, std::string_view leaf, std::vector<TreeEntry>& tags) {
  const int record_bits = LoadLe<uint8_t>(leaf, kRecordBitsAt);
  const int repeat_bits = LoadLe<uint8_t>(leaf, kRepeatBitsAt);
  const int filler_bits = LoadLe<uint8_t>(leaf, kFillerBitsAt);
  const size_t field_bytes = LoadLe<uint8_t>(leaf, kFieldBytesAt);
  // These limits keep the shifts below at 40 bits or less, well inside the 64-bit number.
  Expect(record_bits <= 32 && repeat_bits <= 8 && filler_bits <= 8, "A node is garbled.");
  std::string name;
  size_t end = leaf.size();
  for (size_t i = 0; i < LoadLe<uint16_t>(leaf, kCountAt); ++i) {
    std::string bytes(Slice(leaf, kFieldsAt + i * field_bytes, field_bytes));
    bytes.resize(sizeof(uint64_t));
    const auto fields = LoadLe<uint64_t>(bytes, 0);
    const size_t repeated = LowBits(fields >> record_bits, repeat_bits);
    const size_t filler = LowBits(fields >> (record_bits + repeat_bits), filler_bits);
    const auto place = static_cast<int64_t>(LowBits(fields, record_bits));
    // Keeps rest from wrapping below zero, and garbled counts from growing the list without bound.
    Expect(repeated + filler <= kTagNameSize && tags.size() < kMostTags && place < file.Size(),
           "The list of its tags is garbled.");
    const size_t rest = kTagNameSize - repeated - filler;
    // name still holds the previous key. When CODE follows CITY, 1 byte is repeated and 6 are
    // filler, so name shrinks to C and the 3 bytes ODE are taken from just before those of CITY.
    name.resize(repeated, ' ');
    name += Slice(leaf, end -= rest, rest);
    tags.push_back({.key = name, .child = place});
  }
}

// Goes down by first children to a leaf, then along the right links through the other leaves. A
// parent's first child pointer is at byte 26, behind the entry's key and record.
std::vector<Tag> ReadCdxTags(const File& file, int64_t root) {
  constexpr size_t kFirstChildAt = kEntriesAt + kTagNameSize + sizeof(uint32_t);
  std::vector<TreeEntry> names;
  int64_t steps = 0;
  for (int64_t at = root; at != kNoNode;) {
    // A walk over more nodes than the file has room for must be going in a circle.
    Expect(at > 0 && ++steps * kNodeSize <= file.Size(), "The list of its tags has no end.");
    const std::string node = file.ReadExactly(at, kNodeSize);
    const bool leaf = node[0] & kLeafNode;
    if (leaf) ReadTagsOfLeaf(file, node, names);
    at = leaf ? LoadLe<int32_t>(node, kRightAt) : LoadBe<int32_t>(node, kFirstChildAt);
  }
  // FoxPro numbers the tags by their place in the file, and programs rely on those numbers.
  std::ranges::sort(names, {}, &TreeEntry::child);
  std::vector<Tag> tags;
  for (const TreeEntry& name : names) {
    tags.push_back(ReadCompactTag(file, name.child));
    tags.back().name = Trim(UpToZero(name.key));
  }
  return tags;
}

}  // namespace

IndexFile ReadFoxIndex(const File& file) {
  const std::string header = file.ReadExactly(0, kNodeSize);
  Expect(file.Size() % kNodeSize == 0, "It ends too soon.");
  // Compound is tested first because a CDX header has the compact bit as well.
  if (header[kOptionsAt] & kCompoundOption) {
    return {.format = IndexFormat::kCdx,
            .tags = ReadCdxTags(file, LoadLe<int32_t>(header, kFoxRootAt))};
  }
  if (header[kOptionsAt] & kCompactOption) {
    return {.format = IndexFormat::kCompactIdx, .tags = {ReadCompactTag(file, 0)}};
  }
  return {.format = IndexFormat::kIdx, .tags = {ReadPlainTag(file, header)}};
}

void WriteIdx(File& file, const Tag& tag, const KeySource& source) {
  // An entry is a whole key and one pointer, so leaves and parents share a limit: 35 for a 10-byte
  // key.
  const size_t most = (kNodeSize - kEntriesAt) / (tag.key_size + sizeof(uint32_t));
  const auto encode = [](const TreeNode& node) {
    std::string bytes = NodeStart(node);
    for (const TreeEntry& entry : node.entries) {
      bytes += entry.key;
      AppendPointer(bytes, node.leaf ? entry.record : entry.child);
    }
    return bytes;
  };
  const Tree tree =
      WriteTree(file, kNodeSize, source(tag).keys,
                {.size = kNodeSize, .most_children = most, .leaf_room = most, .encode = encode});
  std::string header(kNodeSize, '\0');
  StoreLe<uint32_t>(header, kFoxRootAt, tree.root);
  StoreLe<int32_t>(header, kFreeListAt, kNoNode);
  StoreLe<uint32_t>(header, kEndAt, tree.end);
  StoreLe<uint16_t>(header, kFoxKeySizeAt, tag.key_size);
  StoreLe<uint8_t>(header, kOptionsAt, Options(tag));
  tag.expression.copy(header.data() + kPlainExpressionAt, kPlainExpressionSize);
  tag.filter.copy(header.data() + kPlainFilterAt, kPlainExpressionSize);
  file.WriteAt(0, header);
}

void WriteCompactIdx(File& file, const Tag& tag, const KeySource& source) {
  WriteCompact(file, {}, tag, source(tag), 0);
}

// Writes the tags one behind another from byte 1024 and notes where each header lies as the record
// of its name. The directory can be made only after them, yet its header belongs at byte 0, so its
// nodes go to the end.
void WriteCdx(File& file, const std::vector<Tag>& tags, const KeySource& source) {
  TagKeys directory;
  int64_t end = kCompactHeaderSize;
  for (const Tag& tag : tags) {
    std::string name = tag.name;
    name.resize(kTagNameSize, ' ');
    // Places only grow, so the last is the largest, and it sets the width of the directory's
    // record bits.
    directory.last_record = static_cast<RecordId>(end);
    directory.keys.Insert({name, directory.last_record});
    end = WriteCompact(file, {.header = end}, tag, source(tag), kCompoundOption);
  }
  WriteCompact(file, {.header = 0, .nodes = end}, {.key_size = kTagNameSize}, directory,
               kCompoundOption | kDirectoryOption);
}

}  // namespace qv::db::xbase
