/*
 * Checks, joins and splits the names under which sockets are reached, either a socket alone or
 * \\NODE\SOCKET. The exported functions turn a null input into an empty text and leave the work to
 * helpers on string views, which allocate nothing. Validation is strict and answers a code, while
 * splitting and joining accept anything and cut what is too long.
 */
#include "transport/names.h"

#include <algorithm>
#include <cstdint>

#include "platform/system/text.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

constexpr char kSeparator = '\\';
constexpr std::string_view kRemotePrefix = R"(\\)";

std::string_view TextAt(const char* text) { return text ? text : ""; }

// Skips separators in front, so repeated ones count as one, and leaves the view at the separator
// behind the token. At the end of the text it returns an empty token.
std::string_view PopToken(std::string_view& text) {
  while (text.starts_with(kSeparator)) text.remove_prefix(1);
  const std::string_view token = text.substr(0, text.find(kSeparator));
  text.remove_prefix(token.size());
  return token;
}

// The output needs room for longest + 1 characters; a null output is skipped.
void CopyOut(std::string_view text, char* output, size_t longest) {
  if (output) output[text.copy(output, longest)] = '\0';
}

uint32_t CheckSocketName(std::string_view name) {
  if (name.empty()) return KXERR_NAME_MISSING;
  if (Contains(name, " ")) return KXERR_NAME_BLANK;
  if (name.size() > KXNET_MAX_NAME) return KXERR_NAME_LENGTH;
  if (name.find(kSeparator) != std::string_view::npos) return KXERR_NAME_SEPARATOR;
  return 0;
}

uint32_t CheckDestination(std::string_view text) {
  if (text.empty()) return KXERR_DEST_MISSING;
  if (Contains(text, " ")) return KXERR_DEST_BLANK;
  if (!text.starts_with(kRemotePrefix)) return CheckSocketName(text);

  text.remove_prefix(kRemotePrefix.size());
  const size_t node_length = text.find(kSeparator);
  if (node_length == std::string_view::npos) return KXERR_DEST_SEPARATOR;
  if (node_length == 0 || node_length > KXNET_MAX_NODE) return KXERR_NODE_LENGTH;
  return CheckSocketName(text.substr(node_length + 1));
}

}  // namespace

// \\NODE\SOCK gives both parts, while SOCK alone is a socket without a node. Anything behind the
// second token is dropped. The parts point into the given text and live no longer than it.
Destination SplitDestination(std::string_view text) {
  const std::string_view first = PopToken(text);
  const std::string_view second = PopToken(text);
  return second.empty() ? Destination{.socket = first} : Destination{first, second};
}

bool IsSameName(std::string_view a, std::string_view b) {
  // Upper and lower case differ in one bit, 32. The test for a letter is needed because @ and `
  // differ by the same bit.
  return std::ranges::equal(
      a, b, [](char x, char y) { return x == y || (IsAsciiLetter(x) && (x ^ y) == 'a' - 'A'); });
}

}  // namespace qv

uint32_t VALIDATESOCKETNAME(const char* name) { return qv::CheckSocketName(qv::TextAt(name)); }

uint32_t VALIDATEDEST(const char* destination) {
  return qv::CheckDestination(qv::TextAt(destination));
}

// Neither allocates, and an output may be an input.
char* MAKESOCKETNAME(char* destination, const char* node, const char* socket) {
  if (!destination) return nullptr;
  // The name is put together here first, so the inputs have been read before the destination is
  // written.
  char made[2 + KXNET_MAX_NODE + 1 + KXNET_MAX_NAME + 1];
  char* end = made;
  const auto append = [&](std::string_view text, size_t longest) {
    end += text.copy(end, longest);
  };
  append(qv::kRemotePrefix, qv::kRemotePrefix.size());
  append(qv::TextAt(node), KXNET_MAX_NODE);
  append({&qv::kSeparator, 1}, 1);
  append(qv::TextAt(socket), KXNET_MAX_NAME);
  *end++ = '\0';
  std::copy(made, end, destination);
  return destination;
}

void SPLITSOCKETNAME(const char* destination, char* node, char* socket) {
  const qv::Destination parts = qv::SplitDestination(qv::TextAt(destination));
  // Both parts are copied before either output is written, because they point into the input:
  // writing the node over it could spoil the socket.
  char node_part[KXNET_MAX_NODE + 1], socket_part[KXNET_MAX_NAME + 1];
  qv::CopyOut(parts.node, node_part, KXNET_MAX_NODE);
  qv::CopyOut(parts.socket, socket_part, KXNET_MAX_NAME);
  qv::CopyOut(node_part, node, KXNET_MAX_NODE);
  qv::CopyOut(socket_part, socket, KXNET_MAX_NAME);
}
