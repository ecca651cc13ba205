// A private, empty file in the temporary directory. Its name goes at the end of the scope, and the
// file with the last descriptor that is open on it.

#pragma once

#include <string>

namespace qv::db {

class TemporaryName {
 public:
  TemporaryName();
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const std::string& text() const { return name_; }

 private:
  std::string name_;
};

}  // namespace qv::db
