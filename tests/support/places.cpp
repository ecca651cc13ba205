/*
 * Finds folders from build-time paths or the environment, and keeps a temporary folder for as long
 * as its TempDir lives.
 */
#include "tests/support/places.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qv::test {

namespace fs = std::filesystem;

fs::path SourceDir() { return QV_SOURCE_DIR; }
fs::path BinDir() { return fs::path(QV_BINARY_DIR) / "bin"; }
fs::path TestBinDir() { return fs::path(QV_BINARY_DIR) / "testbin"; }

fs::path SamplesDir() {
  const char* folder = std::getenv("QUORVEL_SAMPLES");
  return folder != nullptr ? folder : "";
}

TempDir::TempDir() : path_(fs::temp_directory_path() / "qv-test-XXXXXX") {
  // mkdtemp writes the name it chose over the X's in path_ itself.
  if (mkdtemp(path_.data()) == nullptr) throw std::system_error(errno, std::generic_category());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error_code reports a failed removal without throwing, which matters in a
  // destructor.
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const fs::path file = *this / name;
  fs::create_directories(file.parent_path());
  // The temporary stream is closed as this statement ends, so the bytes are handed over before the
  // path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string TempDir::Read(std::string_view name) const {
  std::ostringstream bytes;
  bytes << std::ifstream(*this / name, std::ios::binary).rdbuf();
  return bytes.str();
}

}  // namespace qv::test
