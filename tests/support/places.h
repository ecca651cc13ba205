// Where a test finds the programs, the sources and the samples, and where it may write.

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::test {

std::filesystem::path SourceDir();
std::filesystem::path BinDir();      // QUORVL, VNTRDAEM and the shared libraries
std::filesystem::path TestBinDir();  // programs that only tests start

// The folder of real files from other programs; empty unless QUORVEL_SAMPLES names it.
std::filesystem::path SamplesDir();

#define SKIP_WITHOUT_SAMPLES() \
  if (::qv::test::SamplesDir().empty()) GTEST_SKIP() << "QUORVEL_SAMPLES is not set"

// A private folder that goes, with all that is in it, when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Makes the file, and the folders on the way to it, and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // Empty for a missing file.
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace qv::test
