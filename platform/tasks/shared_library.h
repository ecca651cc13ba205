// A library of the system directory, loaded at run time.

#pragma once

#include <memory>
#include <string>

namespace qv {

inline constexpr int kCannotLoadLibrary = 48;

class SharedLibrary {
 public:
  // "VNTRAPI" is libVNTRAPI.so. Throws kCannotLoadLibrary.
  SharedLibrary(const std::string& directory, const std::string& name);

  // Throws kCannotLoadLibrary when there is no such export.
  template <class Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Address(name));
  }

 private:
  void* Address(const char* name) const;

  std::unique_ptr<void, int (*)(void*)> handle_;
};

}  // namespace qv
