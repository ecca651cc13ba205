// A file behind a bounded cache. What is written stays in memory until the table's journal, which
// first saves what it replaces, writes it back.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/system/bytes.h"
#include "platform/system/file.h"

namespace qv::db {

class PagedFile {
 public:
  static constexpr int64_t kPageSize = 4096;

  explicit PagedFile(const Path& path) : file_(path, File::Mode::kRead) { Discard(); }

  const std::string& name() const { return file_.name(); }
  bool IsAtItsPath() const { return file_.IsAtItsPath(); }
  int64_t size() const { return size_; }

  // Throws kCorrupted, before it allocates, when the file does not hold the bytes.
  void Read(int64_t offset, size_t count, std::string& bytes);
  std::string Read(int64_t offset, size_t count);
  template <class Number>
  Number ReadLe(int64_t offset) {
    return LoadLe<Number>(Read(offset, sizeof(Number)), 0);
  }

  // The file grows as needed, with zeros.
  void Write(int64_t offset, std::string_view bytes);
  template <class Number>
  void WriteLe(int64_t offset, std::type_identity_t<Number> number) {
    Write(offset, {reinterpret_cast<const char*>(&number), sizeof number});
  }
  void Resize(int64_t size);

 private:
  friend class Journal;

  struct Page {
    std::string bytes;
    bool dirty = false;
  };

  static constexpr size_t kMostPages = 1024;  // of each kind, clean and dirty

  bool IsChanged() const { return !dirty_.empty() || kept_ != stored_ || size_ != stored_; }
  bool IsFull() const { return dirty_.size() > kMostPages; }
  // The pages that WriteBack will overwrite or cut off.
  std::vector<int64_t> PagesAtRisk() const;
  void WriteBack();
  void Discard();
  Page& Fetch(int64_t number);

  File file_;
  int64_t size_ = 0;
  int64_t stored_ = 0;  // the size on disk
  int64_t kept_ = 0;    // how much of that no Resize has cut off
  std::unordered_map<int64_t, Page> pages_;
  std::vector<int64_t> dirty_;
};

}  // namespace qv::db
