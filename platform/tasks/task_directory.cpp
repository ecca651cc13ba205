/*
 * Maps a SharedName to a file in the runtime directory and to a socket address for it. Both use
 * FileName's spelling, so they lead to the same file.
 */
#include "platform/tasks/task_directory.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/socket.h>

#include "platform/system/directories.h"
#include "platform/system/error.h"

namespace qv {
namespace {

constexpr size_t kLongestName = 40;

std::string FileName(SharedName name) {
  if (name.text.size() > kLongestName) throw Error(kBadFileName, "The name is too long.");
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string file(1, static_cast<char>(name.kind));
  for (unsigned char c : name.text) {
    // Folding case before the digits makes names equal: a kTask "ab" or "AB" gives "t4142".
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    file += {kDigits[c / 16], kDigits[c % 16]};
  }
  return file;
}

}  // namespace

TaskDirectory::TaskDirectory()
    : path_(RuntimeDirectory()),
      opened_(Descriptor::Checked(open(path_.c_str(), O_PATH | O_CLOEXEC), path_.c_str())) {}

std::string TaskDirectory::PathOf(SharedName name) const { return path_ + "/" + FileName(name); }

sockaddr_un TaskDirectory::AddressOf(SharedName name) const {
  sockaddr_un address = {.sun_family = AF_UNIX};
  std::string path = PathOf(name);
  if (path.size() >= sizeof address.sun_path) {
    // The name takes at most 1 + 2 * 40 = 81 bytes, so this route through the open directory fits
    // in sun_path.
    path = fmt::format("/proc/self/fd/{}/{}", opened_.get(), FileName(name));
  }
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

}  // namespace qv
