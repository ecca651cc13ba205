// The index files of dBASE (NDX, MDX) and FoxPro (IDX, CDX). Only their definitions are read; they
// are always written whole, from the table's records.

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/key_index.h"
#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/database/drivers/xbase/expression.h"
#include "platform/system/file.h"

namespace qv::db::xbase {

enum class IndexFormat { kNdx, kMdx, kIdx, kCompactIdx, kCdx };

// One index. An MDX or CDX file holds several, and the others one that has the file's name.
struct Tag {
  std::string name;
  std::string expression;
  std::string filter;  // empty when every record is indexed
  size_t key_size = 0;
  bool descending = false;
  bool distinct = false;  // of records with equal keys only the first is indexed; all are allowed
  bool collated = false;  // ordered by the rules of a language, not by bytes
};

struct IndexFile {
  std::string file;
  IndexFormat format = IndexFormat::kNdx;
  std::vector<Tag> tags;
  bool production = false;  // it has the name of its table, and is opened with it
};

inline constexpr size_t kLongestKey = 240;

// The size of the keys of a type other than text, or 0 when the format has no such keys.
size_t FixedKeySize(IndexFormat format, DataType type);

// Reads the file, also while it is set aside. None when it is missing.
std::optional<IndexFile> ReadIndexFile(const std::string& file);

// Why the file cannot be rebuilt; empty when it can.
std::string WhyNotRebuilt(const IndexFile& index, const DbfLayout& layout);

// Shows every record of the table to a visitor, the deleted ones too.
using RowSource = std::function<void(const std::function<void(const Row&)>& visitor)>;

void RebuildIndexFile(const IndexFile& index, const DbfLayout& layout, const RowSource& rows);

// What the writer of each format is given. The key of a text is its bytes and blanks, that of a
// number or a date is a SortableNumber, and that of a truth is "T" or "F". Records count from 1.
struct TagKeys {
  DataType type = DataType::kText;
  KeyIndex keys;
  RecordId last_record = 0;
};
using KeySource = std::function<TagKeys(const Tag&)>;

}  // namespace qv::db::xbase
