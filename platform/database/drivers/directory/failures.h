// How the drivers of directories say what is wrong with a file. Every text names it.

#pragma once

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "platform/database/errors.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"

namespace qv::db {

inline Error Damaged(std::string_view file, std::string_view what) {
  return Error(kCorrupted, fmt::format("The file '{}' is damaged. {}", file, what));
}

inline Error Unreadable(std::string_view file, std::string_view why) {
  return Error(kUnexpectedFormat, fmt::format("Can't read '{}'. {}", file, why));
}

inline Error Full(std::string_view file) {
  return Error(kDiskFull, fmt::format("'{}' is as large as its format allows.", file));
}

inline Error ChangedByOther(std::string_view file) {
  return Error(kDataChanged,
               fmt::format("'{}' was changed by another user while it was open.", file));
}

inline const CodePage& RequireCodePage(std::string_view file, int number) {
  if (const CodePage* page = CodePage::Find(number)) return *page;
  throw Unreadable(file, fmt::format("Its code page {} is not supported.", number));
}

// For a parser, which does not know its file's name: ReadingFile adds it.
inline void Expect(bool condition, const char* otherwise) {
  if (!condition) throw Error(kInvalidFileFormat, otherwise);
}
// The value that is there, or else the same failure.
template <class T>
T Expected(std::optional<T> value, const char* otherwise) {
  if (!value) throw Error(kInvalidFileFormat, otherwise);
  return *std::move(value);
}

template <class Parser>
auto ReadingFile(std::string_view file, Parser parse) {
  try {
    return parse();
  } catch (const Error& error) {
    if (error.number() != kInvalidFileFormat && error.number() != kPastEndOfFile) throw;
    throw Damaged(file, error.what());
  }
}

}  // namespace qv::db
