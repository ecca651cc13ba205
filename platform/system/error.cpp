/*
 * Turns the errno of a failed system call into an Error whose text ends with the file's name, with
 * several errno values sharing one number. The Error is returned, so throwing it is left to the
 * caller.
 */
#include "platform/system/error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace qv {

Error SystemError(int errno_value, const std::string& file) {
  const auto error = [&](int number, std::string_view text) {
    return Error(number, fmt::format("{}: {}", text, file));
  };
  switch (errno_value) {
    case ENOENT:
      return error(kFileNotFound, "File not found");
    // OpenDescriptor in file.cpp also passes this for an ENOENT whose parent directory is missing.
    case ENOTDIR:
      return error(kPathNotFound, "Path not found");
    case EEXIST:
      return error(kFileExists, "File already exists");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error(kDiskFull, "Disk full");
    case EACCES:
    case EPERM:
    case EROFS:
      return error(kPermissionDenied, "Permission denied");
    case ENAMETOOLONG:
    case ELOOP:
      return error(kBadFileName, "Bad file name");
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return error(kPathAccess, "Path/File access error");
    case ENOMEM:
      return error(kOutOfMemory, "Out of memory");
    default:
      // EIO, for one, gives 57 with the system's own wording.
      return error(kDeviceError, std::strerror(errno_value));
  }
}

}  // namespace qv
