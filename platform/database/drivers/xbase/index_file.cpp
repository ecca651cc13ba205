/*
 * Reads the definitions held in dBASE and FoxPro index files, and writes such files anew from a
 * table's records. ReadIndexFile picks a reader by extension and checks each tag. An index that
 * was read has to pass WhyNotRebuilt before RebuildIndexFile gets it, since key expressions are
 * compiled again there without a check. The writers then ask for keys one tag at a time, and
 * CollectKeys answers with a sorted set made in one pass over the rows.
 */
#include "platform/database/drivers/xbase/index_file.h"

#include <fmt/format.h>

#include <utility>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/dbase_index.h"
#include "platform/database/drivers/xbase/foxpro_index.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

// dBASE sorts a blank date after all others.
constexpr double kBlankDbaseDate = 1e100;

bool IsDbase(IndexFormat format) {
  return format == IndexFormat::kNdx || format == IndexFormat::kMdx;
}

// Text is padded or cut to the tag's size, so that all keys of a tag are equally long: with a size
// of 5, "AB" becomes "AB   ".
std::string KeyOf(Datum datum, DataType type, const Tag& tag, IndexFormat format) {
  if (type == DataType::kLogical) return datum.number != 0 ? "T" : "F";
  if (type == DataType::kText) {
    datum.text.resize(tag.key_size, ' ');
    return std::move(datum.text);
  }
  const bool blank_date = type == DataType::kDate && datum.number == 0;
  return SortableNumber(blank_date && IsDbase(format) ? kBlankDbaseDate : datum.number);
}

TagKeys CollectKeys(const Tag& tag, IndexFormat format, const DbfLayout& layout,
                    const RowSource& rows) {
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): only what WhyNotRebuilt accepts is rebuilt
  const Expression expression = *Compile(tag.expression, layout);
  const std::optional<Expression> filter = Compile(tag.filter, layout);
  TagKeys found{.type = expression.type};
  rows([&](const Row& row) {
    if (filter && filter->evaluate(row).number == 0) return;
    // A deleted record must not hide the living one that took its key.
    if (tag.distinct && row.bytes.front() == kDeleted) return;
    // The key gets its final form, inverted or not, before the search for duplicates, because the
    // set holds keys in that form.
    std::string key = KeyOf(expression.evaluate(row), expression.type, tag, format);
    // Only an MDX file lies in descending order; FoxPro reads its own backwards.
    if (tag.descending && format == IndexFormat::kMdx) InvertKey(key);
    if (tag.distinct && found.keys.Find(key)) return;
    found.keys.Insert({key, row.number});
    // Records that the filter or a duplicate key left out do not count here, and without any key
    // it stays 0.
    found.last_record = row.number;
  });
  return found;
}

}  // namespace

// Not meant for text, whose size is the tag's own; it would get the size of a double here.
size_t FixedKeySize(IndexFormat format, DataType type) {
  if (type == DataType::kLogical) return IsDbase(format) ? 0 : 1;
  return format == IndexFormat::kMdx && type == DataType::kNumber ? kDecimalKeySize
                                                                  : sizeof(double);
}

std::optional<IndexFile> ReadIndexFile(const std::string& file) {
  const std::optional<std::string> found = FindIndexFile(file);
  if (!found) return std::nullopt;
  return ReadingFile(*found, [&] {
    const File in(*found, File::Mode::kRead);
    // The name asked for decides the format, not the one found, which may differ while the file is
    // set aside.
    IndexFile index = MatchesWildcard(file, "*.NDX")   ? ReadNdx(in)
                      : MatchesWildcard(file, "*.MDX") ? ReadMdx(in)
                                                       : ReadFoxIndex(in);
    index.file = file;
    for (Tag& tag : index.tags) {
      Expect(tag.key_size > 0 && tag.key_size <= kLongestKey, "Its keys have no valid size.");
      tag.name = Upper(tag.name.empty() ? TableNameOf(file) : DecodeText(tag.name));
    }
    return index;
  });
}

std::string WhyNotRebuilt(const IndexFile& index, const DbfLayout& layout) {
  for (const Tag& tag : index.tags) {
    const std::optional<Expression> key = Compile(tag.expression, layout);
    const std::optional<Expression> filter = Compile(tag.filter, layout);
    // The writers emit keys of a fixed size for everything but text, so a tag that declares
    // another size is refused even if its expression compiles.
    const bool knows_key = key && (key->type == DataType::kText ||
                                   FixedKeySize(index.format, key->type) == tag.key_size);
    const bool knows_filter = tag.filter.empty() || (filter && filter->type == DataType::kLogical);
    if (knows_key && knows_filter && !tag.collated) continue;
    const std::string unknown =
        tag.collated
            ? "its sort order"
            : "the expression " + layout.code_page->Decode(knows_key ? tag.filter : tag.expression);
    return fmt::format("Its index {} in '{}' could not be rebuilt, because {} is not supported.",
                       tag.name, index.file, unknown);
  }
  return {};
}

void RebuildIndexFile(const IndexFile& index, const DbfLayout& layout, const RowSource& rows) {
  const KeySource keys = [&](const Tag& tag) {
    return CollectKeys(tag, index.format, layout, rows);
  };
  // The formats with a single index take the first tag, so the list must not be empty. Each call
  // of `keys` walks all rows again.
  PublishIndex(index.file, [&](File& out) {
    switch (index.format) {
      case IndexFormat::kNdx:
        return WriteNdx(out, index.tags.front(), keys);
      case IndexFormat::kMdx:
        return WriteMdx(out, index, layout.language, keys);
      case IndexFormat::kIdx:
        return WriteIdx(out, index.tags.front(), keys);
      case IndexFormat::kCompactIdx:
        return WriteCompactIdx(out, index.tags.front(), keys);
      case IndexFormat::kCdx:
        return WriteCdx(out, index.tags, keys);
    }
  });
}

}  // namespace qv::db::xbase
