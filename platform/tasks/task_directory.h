// The runtime directory as the place where a user's programs find each other by name.

#pragma once

#include <sys/un.h>

#include <string>
#include <string_view>

#include "platform/tasks/descriptor.h"

namespace qv {

// Up to 40 bytes of any kind, compared without regard to ASCII case.
struct SharedName {
  // Each kind has names of its own: one program is a task, a DDE service and a socket at once.
  enum class Kind : char { kTask = 't', kService = 'd', kSocket = 's', kRoster = 'r', kLine = 'l' };

  Kind kind;
  std::string_view text;
};

class TaskDirectory {
 public:
  // Throws when there is no private runtime directory.
  TaskDirectory();

  // The name is spelt in hexadecimal, so no name leads anywhere else.
  std::string PathOf(SharedName name) const;

  // Where the name's socket lies, however long the directory's own path is.
  sockaddr_un AddressOf(SharedName name) const;

 private:
  std::string path_;
  Descriptor opened_;
};

}  // namespace qv
