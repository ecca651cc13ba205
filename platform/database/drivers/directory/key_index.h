// The keys of a table in order, packed in memory at a few bytes each beyond their own.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {

// Names a record for as long as its table is open. A new record gets a higher one than any other.
using RecordId = uint32_t;

// Keys order as their bytes do, and equal keys by record. No key may be the start of another.
class KeyIndex {
 public:
  struct Entry {
    std::string_view key;  // good until the index changes
    RecordId record = 0;
  };

  void Insert(const Entry& entry);
  void Erase(const Entry& entry);

  // Visits the entries from `first` on, for as long as the visitor answers true.
  void Visit(const Entry& first, const std::function<bool(const Entry&)>& visitor) const;
  // The first entry whose key starts with the prefix.
  std::optional<Entry> Find(std::string_view prefix) const;

 private:
  // An entry is packed as its key and then its record, high byte first.
  struct Run {
    struct Place {
      uint32_t offset : 20;
      uint32_t size : 12;
    };

    std::string_view At(Place place) const { return {bytes.data() + place.offset, place.size}; }
    std::vector<Place>::const_iterator LowerBound(std::string_view packed) const;
    void Insert(std::vector<Place>::const_iterator before, std::string_view packed);
    Run Part(size_t begin, size_t end) const;

    std::string bytes;
    std::vector<Place> places;
  };

  std::map<std::string, Run, std::less<>> runs_{{"", Run()}};  // by the least entry each may hold
};

// A number as eight bytes that order as numbers do, and back. FoxPro and Paradox store it so.
std::string SortableNumber(double number);
double FromSortableNumber(std::string_view bytes);

// Turns the order of keys around.
void InvertKey(std::string& key, size_t from = 0);

}  // namespace qv::db
