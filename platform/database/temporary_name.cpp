/*
 * Reserves a unique file name by creating the file, and unlinks that name when the object goes.
 */
#include "platform/database/temporary_name.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/system/directories.h"
#include "platform/system/error.h"

namespace qv::db {

TemporaryName::TemporaryName() {
  const std::string directory = Environment("TMPDIR");
  name_ = (directory.empty() ? P_tmpdir : directory) + "/quorvel-XXXXXX";
  // mkstemp replaces the X's in name_ itself and creates the file.
  const int descriptor = mkstemp(name_.data());
  if (descriptor < 0) throw SystemError(errno, name_);
  close(descriptor);
}

TemporaryName::~TemporaryName() { unlink(name_.c_str()); }

}  // namespace qv::db
