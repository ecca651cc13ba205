/*
 * Keeps entries sorted in runs, each a string of packed bytes with a sorted list of places that
 * point into it. Insert, Erase and Visit pick the run through the map, taking the last one whose
 * least entry is not above the one sought. That step back from upper_bound needs the first run,
 * under the empty string, to exist at all times.
 */
#include "platform/database/drivers/directory/key_index.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "platform/database/errors.h"
#include "platform/system/bytes.h"
#include "platform/system/error.h"

namespace qv::db {
namespace {

// The largest size that the 12 bits of Place::size can hold.
constexpr size_t kLongestEntry = 4095;
constexpr size_t kRunBytes = 8192;
constexpr uint64_t kSignBit = uint64_t{1} << 63;

// The record goes high byte first so that comparing bytes compares records: 258 becomes 00 00 01
// 02 and sorts after 2, 00 00 00 02.
std::string Pack(const KeyIndex::Entry& entry) {
  std::string packed(entry.key);
  AppendLe<RecordId>(packed, SwapBytes(entry.record));
  return packed;
}

KeyIndex::Entry Unpack(std::string_view packed) {
  const size_t key_size = packed.size() - sizeof(RecordId);
  return {packed.substr(0, key_size), LoadBe<RecordId>(packed, key_size)};
}

}  // namespace

auto KeyIndex::Run::LowerBound(std::string_view packed) const
    -> std::vector<Place>::const_iterator {
  return std::partition_point(places.begin(), places.end(),
                              [&](Place place) { return At(place) < packed; });
}

void KeyIndex::Run::Insert(std::vector<Place>::const_iterator before, std::string_view packed) {
  // Only the places are kept in order; the bytes always go at the end. The offset is the length
  // before they are added.
  places.insert(before,
                {static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(packed.size())});
  bytes += packed;
}

// Copies just the bytes that places point to, which is how the bytes of erased entries are
// reclaimed.
KeyIndex::Run KeyIndex::Run::Part(size_t begin, size_t end) const {
  Run part;
  for (size_t i = begin; i < end; ++i) part.Insert(part.places.end(), At(places[i]));
  part.bytes.shrink_to_fit();
  part.places.shrink_to_fit();
  return part;
}

void KeyIndex::Insert(const Entry& entry) {
  const std::string packed = Pack(entry);
  if (packed.size() > kLongestEntry) throw Error(kInvalidArgument, "An index key is too long.");
  Run& run = std::prev(runs_.upper_bound(packed))->second;
  run.Insert(run.LowerBound(packed), packed);
  if (run.bytes.size() < kRunBytes) return;

  const size_t count = run.places.size();
  const size_t half = (count + 1) / 2;
  // Of 5 entries, 3 stay and 2 move to a new run named by its first. A lone entry among erased
  // bytes makes no new run and is only repacked.
  if (half < count) runs_.emplace(run.At(run.places[half]), run.Part(half, count));
  Run lower = run.Part(0, half);
  std::swap(run, lower);
}

void KeyIndex::Erase(const Entry& entry) {
  const std::string packed = Pack(entry);
  const auto holder = std::prev(runs_.upper_bound(packed));
  Run& run = holder->second;
  const auto place = run.LowerBound(packed);
  if (place != run.places.end() && run.At(*place) == packed) run.places.erase(place);
  // The range of a dropped run falls to the one before it.
  if (run.places.empty() && holder != runs_.begin()) runs_.erase(holder);
}

void KeyIndex::Visit(const Entry& first, const std::function<bool(const Entry&)>& visitor) const {
  // The bare key sorts no later than any entry that starts with it, so Find can pass a prefix
  // here.
  const std::string packed = first.record == 0 ? std::string(first.key) : Pack(first);
  for (auto next = std::prev(runs_.upper_bound(packed)); next != runs_.end(); ++next) {
    const Run& run = next->second;
    for (auto place = run.LowerBound(packed); place != run.places.end(); ++place) {
      if (!visitor(Unpack(run.At(*place)))) return;
    }
  }
}

std::optional<KeyIndex::Entry> KeyIndex::Find(std::string_view prefix) const {
  std::optional<Entry> found;
  Visit({.key = prefix}, [&](const Entry& entry) {
    if (entry.key.starts_with(prefix)) found = entry;
    // One entry is enough: if the first at or after the prefix does not start with it, none does.
    return false;
  });
  return found;
}

std::string SortableNumber(double number) {
  // Setting the sign bit puts positives above negatives, and inverting negatives turns their order
  // around: -2 starts with 3F FF, -1 with 40 0F and 1 with BF F0. Negative zero is stored as zero.
  const auto bits = std::bit_cast<uint64_t>(number == 0 ? 0.0 : number);
  std::string bytes;
  AppendLe<uint64_t>(bytes, SwapBytes(bits & kSignBit ? ~bits : bits | kSignBit));
  return bytes;
}

double FromSortableNumber(std::string_view bytes) {
  const auto bits = LoadBe<uint64_t>(bytes, 0);
  return std::bit_cast<double>(bits & kSignBit ? bits ^ kSignBit : ~bits);
}

// Inverting twice restores the key, and bytes before `from` keep their order.
void InvertKey(std::string& key, size_t from) {
  for (size_t i = from; i < key.size(); ++i) key[i] = static_cast<char>(~key[i]);
}

}  // namespace qv::db
