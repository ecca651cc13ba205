/*
 * Works out the directories from the environment and from where the running code was loaded. The
 * home and runtime directories are built from variables with fallbacks and then tidied, while the
 * system directory comes from the dynamic linker or the program's own file. Only RuntimeDirectory
 * creates anything.
 */
#include "platform/system/directories.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/system/error.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Tidy(const fs::path& directory) {
  const fs::path absolute = fs::absolute(directory).lexically_normal();
  // After a trailing separator the file name is empty, so "/a/b/" becomes its parent path, "/a/b".
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

// A variable that is set but empty counts as not set.
std::string EnvironmentOr(const char* name, const std::string& otherwise) {
  const std::string value = Environment(name);
  return value.empty() ? otherwise : value;
}

}  // namespace

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string ProgramFile() { return fs::read_symlink("/proc/self/exe"); }

std::string SystemDirectory() {
  Dl_info symbol;
  void* extra = nullptr;
  dladdr1(reinterpret_cast<void*>(&Tidy), &symbol, &extra, RTLD_DL_LINKMAP);
  const auto* module = static_cast<const link_map*>(extra);
  // The linker leaves the name of the main program empty; then the program's file is used instead.
  const bool in_library = module != nullptr && *module->l_name != '\0';
  return fs::weakly_canonical(in_library ? module->l_name : ProgramFile()).parent_path();
}

std::string HomeDirectory() {
  const std::string data = EnvironmentOr("XDG_DATA_HOME", Environment("HOME") + "/.local/share");
  return Tidy(EnvironmentOr("QUORVEL_HOME", data + "/quorvel"));
}

std::string RuntimeDirectory() {
  // The user's number keeps users apart in a temporary directory that they share.
  const std::string shared =
      fmt::format("{}/quorvel-{}", EnvironmentOr("TMPDIR", "/tmp"), geteuid());
  const std::string own = Environment("XDG_RUNTIME_DIR");
  const std::string directory = Tidy(own.empty() ? shared : own + "/quorvel");

  struct stat status;
  // A directory that exists already is the usual case, as another program of this user may have
  // made it.
  if ((mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) ||
      lstat(directory.c_str(), &status) != 0) {
    throw SystemError(errno, directory);
  }
  // Since lstat does not follow a symbolic link, a link in this place is no directory and is
  // refused too.
  if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    throw Error(kPermissionDenied, directory + " is not a private directory of this user.");
  }
  return directory;
}

}  // namespace qv
