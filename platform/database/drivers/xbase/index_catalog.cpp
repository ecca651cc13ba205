/*
 * Finds the index files that belong to a DBF table and joins their tags with what the table's INF
 * file says of them. Candidates collects file names, those that exist are read, and Define turns
 * each tag into an index definition. RegisterCatalog writes the entries that a later read depends
 * on, so its sections, numbering and definition lines must stay in step with Candidates and
 * Define.
 */
#include "platform/database/drivers/xbase/index_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/expression.h"
#include "platform/system/bytes.h"
#include "platform/system/file.h"
#include "platform/system/path.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

// By Dialect, and then those that other programs write.
constexpr std::string_view kSections[] = {"dBASE III", "dBASE IV",   "FoxPro 2.5",
                                          "dBASE",     "FoxPro 2.0", "FoxPro 2.6"};
constexpr std::string_view kDefinitions = "Index Definitions";

struct Extension {
  std::string_view name;
  bool compound;
};

constexpr Extension kExtensions[] = {{"MDX", true}, {"CDX", true}, {"NDX", false}, {"IDX", false}};

struct Candidate {
  std::string file;
  bool listed = true;
  bool production = false;
};

// An entry may name the directory in which the index lay when it was made.
std::string EntryFile(const std::string& table_file, const Path& entry,
                      std::string_view extension) {
  const Path named = entry.WithExtension(extension);
  // The full path counts only while an index is found there; otherwise, as when the table was
  // moved, the same file name beside the table is used.
  if (named.IsAbsolute() && FindIndexFile(Locate(named))) return Locate(named);
  return Locate(Path(table_file).Parent() / named.FileName());
}

// Takes, for each extension, the table's own compound file, then the INF entries, then the file
// with the table's name. Since add keeps the first of equal names, an ORDERS.NDX that the INF
// lists stays listed when the last step offers it again as unlisted.
std::vector<Candidate> Candidates(const std::string& table_file, const Profile& inf) {
  std::vector<Candidate> candidates;
  const auto add = [&](Candidate candidate) {
    const auto same = [&](const Candidate& other) {
      return EqualsNoCase(other.file, candidate.file);
    };
    if (std::ranges::none_of(candidates, same)) candidates.push_back(std::move(candidate));
  };
  for (const auto& [extension, compound] : kExtensions) {
    if (compound) add({.file = Companion(table_file, extension), .production = true});
    for (const std::string_view section : kSections) {
      // The numbering ends at the first gap: of NDX1, NDX2 and NDX4, the last is not read.
      for (int number = 1;; ++number) {
        const std::string entry = inf.Get(section, fmt::format("{}{}", extension, number));
        if (entry.empty()) break;
        add({.file = EntryFile(table_file, UpToZero(entry), extension)});
      }
    }
    add({.file = Companion(table_file, extension), .listed = false});
  }
  return candidates;
}

std::string_view Kind(const IndexDef& def) {
  return def.primary ? "primary" : def.unique ? "unique" : "plain";
}

IndexDef Define(const Tag& tag, const DbfLayout& layout, const Profile& inf) {
  IndexDef def{.name = tag.name};
  for (std::string& field : FieldsNamedIn(tag.expression, layout)) {
    def.fields.push_back({std::move(field), tag.descending});
  }
  const std::string definition = inf.Get(kDefinitions, tag.name);
  // Only the first comma divides, so "primary,Orders, Open" gives the name "Orders, Open" and an
  // index both primary and unique. Without a comma the tag's own name stands.
  if (const size_t comma = definition.find(','); comma != definition.npos) {
    def.name = definition.substr(comma + 1);
    def.primary = definition.starts_with(Kind({.primary = true}));
    def.unique = def.primary || definition.starts_with(Kind({.unique = true}));
  }
  return def;
}

}  // namespace

IndexCatalog ReadCatalog(const std::string& table_file, const DbfLayout& layout) {
  const Profile inf(Companion(table_file, "INF"));
  IndexCatalog catalog;
  for (const Candidate& candidate : Candidates(table_file, inf)) {
    std::optional<IndexFile> index = ReadIndexFile(candidate.file);
    if (!index) continue;
    index->production = candidate.production;
    for (size_t tag = 0; candidate.listed && tag < index->tags.size(); ++tag) {
      IndexDef def = Define(index->tags[tag], layout, inf);
      const auto same = [&](const ListedIndex& other) {
        return EqualsNoCase(other.def.name, def.name);
      };
      // The first of two equal names wins. A tag passed over here still belongs to its file, which
      // is added below so that writes update it.
      if (def.fields.empty() || std::ranges::any_of(catalog.listed, same)) continue;
      // The file is added only after this loop, and files.size() is the place it will get.
      catalog.listed.push_back({std::move(def), catalog.files.size(), tag});
    }
    catalog.files.push_back(std::move(*index));
  }
  return catalog;
}

std::vector<std::string> CatalogFiles(const std::string& table_file) {
  std::vector<std::string> files = {Companion(table_file, "INF")};
  for (Candidate& candidate : Candidates(table_file, Profile(files.front()))) {
    files.push_back(std::move(candidate.file));
  }
  return files;
}

void RegisterCatalog(const std::string& table_file, const IndexCatalog& catalog, Dialect dialect) {
  Profile inf(Companion(table_file, "INF"));
  std::map<std::string, int> numbers;
  for (const IndexFile& index : catalog.files) {
    // A production file is found by the table's name and needs no entry.
    if (index.production) continue;
    const std::string extension = Upper(Right(index.file, 3));
    inf.Set(kSections[static_cast<int>(dialect)],
            fmt::format("{}{}", extension, ++numbers[extension]), TableNameOf(index.file));
  }
  for (const auto& [def, file, tag] : catalog.listed) {
    const std::string& short_name = catalog.files[file].tags[tag].name;
    // A plain index named like its tag needs no line, since Define arrives at the same result
    // without one.
    if (def.unique || def.name != short_name) {
      inf.Set(kDefinitions, short_name, fmt::format("{},{}", Kind(def), def.name));
    }
  }
  inf.Save();
}

}  // namespace qv::db::xbase
