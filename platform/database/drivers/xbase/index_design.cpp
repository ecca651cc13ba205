/*
 * Plans the files and tags for a table's new set of indexes, without writing them. For each
 * definition, Designer first tries to keep the earlier index with the same name and fields, and
 * otherwise makes a tag in the format of the table's dialect. Both ways end in Add, which gathers
 * the tags by file, and new names are checked against that growing plan as well as the earlier
 * catalog.
 */
#include "platform/database/drivers/xbase/index_design.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/dbase_index.h"
#include "platform/database/drivers/xbase/expression.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/path.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

constexpr size_t kLongestNewKey = 100;
constexpr size_t kLongestExpression = 220;

// Several fields can be joined with + only as text. A number PRICE of width 8 with 2 decimals
// becomes STR(PRICE,8,2); a width of 25 would be cut to 20.
std::string AsText(const DbfField& field) {
  if (field.type == 'D') return fmt::format("DTOS({})", field.name);
  if (field.type == 'L') return fmt::format("IIF({},\"T\",\"F\")", field.name);
  if (field.type != 'N') return field.name;
  return fmt::format("STR({},{},{})", field.name, std::min(field.width, 20),
                     std::min(field.decimals, 4));
}

// The size of the tag's keys for a record that fills every field; 0 when it has none.
size_t KeySize(const Tag& tag, IndexFormat format, const DbfLayout& layout) {
  const std::optional<Expression> key = Compile(tag.expression, layout);
  if (!key) return 0;
  if (key->type != DataType::kText) return FixedKeySize(format, key->type);
  // A text key is measured by evaluating it for a made-up record. The X's keep a function that
  // trims blanks from shortening it: CITY+NAME with widths 20 and 10 gives 30.
  std::string record(layout.record_size, ' ');
  for (const DbfField& field : layout.fields) {
    if (field.type == 'C') record.replace(field.offset, field.width, field.width, 'X');
  }
  return key->evaluate({.bytes = record}).text.size();
}

class Designer {
 public:
  Designer(const DbfLayout& layout, const IndexSite& site) : layout_(layout), site_(site) {}

  IndexCatalog Design(const std::vector<IndexDef>& indexes) {
    if (indexes.size() > kMostMdxTags) {
      throw Error(kInvalidArgument,
                  fmt::format("A table can have at most {} indexes.", kMostMdxTags));
    }
    for (IndexDef def : indexes) {
      // RegisterCatalog looks at unique alone, so a primary index must have it set too.
      def.unique |= def.primary;
      if (!Keep(def)) Make(def);
    }
    return std::move(catalog_);
  }

 private:
  bool Keep(const IndexDef& def) {
    for (const ListedIndex& old : site_.previous.listed) {
      if (!EqualsNoCase(old.def.name, def.name) ||
          !EqualsNoCase(IndexExpression(old.def.fields), IndexExpression(def.fields))) {
        continue;
      }
      IndexFile file = site_.previous.files[old.file];
      Tag tag = file.tags[old.tag];
      // Fields may have other widths in this layout than when the index was made, so the size is
      // worked out anew.
      tag.key_size = std::min(KeySize(tag, file.format, layout_), kLongestKey);
      // The file's other tags come back only if their own definitions keep them.
      file.tags = {tag};
      if (tag.key_size == 0 || !WhyNotRebuilt(file, layout_).empty()) return false;
      Add(def, std::move(file));
      return true;
    }
    return false;
  }

  void Make(const IndexDef& def) {
    IndexFile file;
    if (layout_.dialect == Dialect::kDbase3) {
      file = {.file = ShortName(def.name, 8) + ".NDX", .format = IndexFormat::kNdx};
    } else if (layout_.dialect == Dialect::kDbase4) {
      file = {Companion(site_.destination, "MDX"), IndexFormat::kMdx, {}, true};
    } else {
      file = {Companion(site_.destination, "CDX"), IndexFormat::kCdx, {}, true};
    }
    // One direction covers the whole key, so fields of mixed directions give an ascending tag. An
    // NDX tag made here is never descending.
    Tag tag{
        .name = file.production ? ShortName(def.name, 10) : TableNameOf(file.file),
        .expression = layout_.code_page->Encode(KeyExpression(def)),
        .descending = file.production && std::ranges::all_of(def.fields, &IndexField::descending)};
    // Text fields A and B of 80 bytes each would make 160, so the expression becomes
    // SUBSTR(A+B,1,100) and is measured again. Records alike in those 100 bytes share a key.
    if (KeySize(tag, file.format, layout_) > kLongestNewKey) {
      tag.expression = fmt::format("SUBSTR({},1,{})", tag.expression, kLongestNewKey);
    }
    tag.key_size = KeySize(tag, file.format, layout_);
    if (tag.key_size == 0 || tag.expression.size() >= kLongestExpression) {
      throw Error(kInvalidArgument, fmt::format("The fields of index '{}' make no key.", def.name));
    }
    file.tags = {std::move(tag)};
    Add(def, std::move(file));
  }

  std::string KeyExpression(const IndexDef& def) const {
    std::vector<std::string> parts;
    for (const IndexField& named : def.fields) {
      const DbfField* field = layout_.Find(named.name);
      if (!field) {
        throw Error(kNameNotFound,
                    fmt::format("Index '{}' names the unknown field '{}'.", def.name, named.name));
      }
      // A single field keeps its own type unless it is logical. CITY with a date SINCE gives
      // CITY+DTOS(SINCE).
      parts.push_back(def.fields.size() == 1 && field->type != 'L' ? field->name : AsText(*field));
    }
    return Join(parts, "+");
  }

  // Adds the file's one tag to the file of that name.
  void Add(const IndexDef& def, IndexFile file) {
    // Names come from the destination or from an earlier file's path; only the last part is kept,
    // so each file is placed in the directory of table_file.
    file.file = (Path(site_.table_file).Parent() / Path(file.file).FileName()).text();
    auto holder = std::ranges::find(catalog_.files, file.file, &IndexFile::file);
    if (holder == catalog_.files.end()) {
      holder = catalog_.files.insert(holder, std::move(file));
    } else {
      holder->tags.push_back(file.tags.front());
    }
    catalog_.listed.push_back(
        {def, static_cast<size_t>(holder - catalog_.files.begin()), holder->tags.size() - 1});
  }

  // With a limit of 8, "2nd Address" becomes X2NDADDR, and X2NDADD2 if that is taken: the number
  // replaces the end, so the limit holds.
  std::string ShortName(const std::string& name, size_t most) const {
    std::string plain = Upper(name);
    std::erase_if(plain,
                  [](unsigned char c) { return !IsAsciiLetter(c) && !IsDigit(c) && c != '_'; });
    if (plain.empty() || !IsAsciiLetter(plain.front())) plain.insert(plain.begin(), 'X');
    std::string candidate = plain.substr(0, most);
    for (int number = 2; IsTaken(candidate); ++number) {
      const std::string suffix = std::to_string(number);
      candidate = plain.substr(0, most - suffix.size()) + suffix;
    }
    return candidate;
  }

  // An NDX file must not be, or look like, that of another table in the directory.
  bool IsTaken(const std::string& name) const {
    // Earlier names count as taken even if unused so far, since a later definition may still keep
    // its old tag.
    for (const IndexCatalog* catalog : {&catalog_, &site_.previous}) {
      for (const IndexFile& file : catalog->files) {
        if (std::ranges::count(file.tags, name, &Tag::name) > 0) return true;
      }
    }
    const Path beside = Path(site_.destination).Parent() / name;
    return layout_.dialect == Dialect::kDbase3 &&
           (FindIndexFile(Locate(beside.WithExtension("NDX"))) ||
            IsFile(beside.WithExtension("DBF")));
  }

  const DbfLayout& layout_;
  const IndexSite& site_;
  // Design moves this out when it ends, so a Designer serves one call.
  IndexCatalog catalog_;
};

}  // namespace

IndexCatalog DesignIndexes(const std::vector<IndexDef>& indexes, const DbfLayout& layout,
                           const IndexSite& site) {
  return Designer(layout, site).Design(indexes);
}

}  // namespace qv::db::xbase
