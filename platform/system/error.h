// Every failure is an exception that carries a number and a text.

#pragma once

#include <stdexcept>
#include <string>

namespace qv {

class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& text) : std::runtime_error(text), number_(number) {}

  // The number is shown to the user, logged and sent to a host program, so it never changes.
  int number() const { return number_; }

 private:
  int number_;
};

// Failures of values and files. The database engine's are in platform/database/errors.h.
inline constexpr int kIllegalCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kTextTooLong = 14;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceError = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kPastEndOfFile = 62;
inline constexpr int kAmbiguousPath = 64;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kInvalidFileFormat = 321;

// The Error for a failed system call on the named file.
Error SystemError(int errno_value, const std::string& file);

}  // namespace qv
