/*
 * Loads a shared object and finds its symbols, throwing an Error with dlerror's text on a null
 * result.
 */
#include "platform/tasks/shared_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include "platform/system/error.h"

namespace qv {
namespace {

void* Checked(void* result) {
  if (!result) throw Error(kCannotLoadLibrary, fmt::format("Error in loading {}", dlerror()));
  return result;
}

}  // namespace

// RTLD_NOW resolves all functions here, so a missing one fails the load, not a later call.
SharedLibrary::SharedLibrary(const std::string& directory, const std::string& name)
    : handle_(Checked(dlopen(fmt::format("{}/lib{}.so", directory, name).c_str(), RTLD_NOW)),
              dlclose) {}

void* SharedLibrary::Address(const char* name) const { return Checked(dlsym(handle_.get(), name)); }

}  // namespace qv
