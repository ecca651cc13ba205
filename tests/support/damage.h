// Seeded damage to valid files and messages. One harness serves every reader.

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::test {

// The bytes cut short, or with some of them flipped, zeroed or set to extremes, most often near
// the front, where headers lie. The same seed gives the same damage.
std::string Damaged(std::string_view bytes, unsigned seed);

// Overwrites the file with `rounds` damaged versions of itself in turn and calls `read` for each,
// which may succeed or throw Error; anything else fails the test and names the seed. The file is
// restored afterwards.
void ReadDamaged(const std::string& file, unsigned rounds, const std::function<void()>& read);

}  // namespace qv::test
