/*
 * Spoils copies of valid bytes in ways that a seed fixes, and runs a reader over each of them.
 * ReadDamaged keeps the sound bytes in memory, writes one damaged version over the file for each
 * seed from 0 up, and puts the sound bytes back on the way out. Damaged draws from a single
 * generator, so the order of its draws decides what a seed means.
 */
#include "tests/support/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"

namespace qv::test {
namespace {

using namespace std::string_view_literals;

// The sv suffix counts zero bytes; as C strings, the entries that start with one would be empty.
constexpr std::string_view kExtremes[] = {"\0"sv,
                                          "\xFF"sv,
                                          "\x80"sv,
                                          "\0\0"sv,
                                          "\xFF\xFF"sv,
                                          "\xFF\x7F"sv,
                                          "\0\x80"sv,
                                          "\0\0\0\0"sv,
                                          "\xFF\xFF\xFF\xFF"sv,
                                          "\xFF\xFF\xFF\x7F"sv};

void Overwrite(const std::string& file, std::string_view bytes) {
  File(file, File::Mode::kCreate).Write(bytes);
}

}  // namespace

std::string Damaged(std::string_view bytes, unsigned seed) {
  std::string damaged(bytes);
  if (damaged.empty()) return damaged;
  std::mt19937 random(seed);
  const auto any_place = [&] {
    const size_t reaches[] = {64, 512, 4096, damaged.size(), damaged.size()};
    const size_t reach = reaches[random() % std::size(reaches)];
    return random() % std::min(reach, damaged.size());
  };
  // A place is always below the size, so a cut loses at least one byte: 10 bytes keep 0 to 9.
  if (random() % 5 == 0) return damaged.substr(0, any_place());

  for (unsigned wounds = 1 + random() % 6; wounds > 0; --wounds) {
    const size_t place = any_place();
    if (random() % 2 == 0) {
      damaged[place] ^= static_cast<char>(1 << random() % 8);
    } else {
      const std::string_view extreme = kExtremes[random() % std::size(kExtremes)];
      // The copy stops at the end, so a wound never changes the length: four bytes at place 8 of
      // 10 write two.
      extreme.copy(&damaged[place], damaged.size() - place);
    }
  }
  return damaged;
}

void ReadDamaged(const std::string& file, unsigned rounds, const std::function<void()>& read) {
  const std::string sound = ReadFile(file);
  const ScopeExit restore([&] { Overwrite(file, sound); });
  for (unsigned seed = 0; seed < rounds; ++seed) {
    SCOPED_TRACE(testing::Message() << file << " damaged with seed " << seed);
    // Each round starts from the sound bytes, not from the last damage, so a seed can be repeated
    // alone.
    Overwrite(file, Damaged(sound, seed));
    try {
      read();
    } catch (const Error&) {
      // Refusing a damaged file is as good as reading it.
    } catch (const std::exception& other) {
      ADD_FAILURE() << other.what();
    }
  }
}

}  // namespace qv::test
