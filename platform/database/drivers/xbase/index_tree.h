// Writes sorted keys as a B-tree from the leaves up. The formats differ only in how a node looks.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/database/drivers/directory/key_index.h"
#include "platform/system/file.h"

namespace qv::db::xbase {

// In a node that is no leaf, the key and the record are the last of those under `child`.
struct TreeEntry {
  std::string key;
  RecordId record = 0;
  int64_t child = 0;
};

// Nodes are named by their place in the file.
inline constexpr int64_t kNoNode = -1;

struct TreeNode {
  std::span<const TreeEntry> entries;
  bool leaf = false;
  bool root = false;
  int64_t left = kNoNode;
  int64_t right = kNoNode;
};

struct NodeFormat {
  int64_t size = 0;
  size_t most_children = 0;
  // A leaf holds entries as long as what they cost, each after the one before it, is within its
  // room.
  size_t leaf_room = 0;
  std::function<size_t(const std::string& key, const std::string& previous)> cost =
      [](const std::string&, const std::string&) { return 1; };
  std::function<std::string(const TreeNode&)> encode;
};

struct Tree {
  int64_t last_leaf = 0;
  int64_t root = 0;
  int64_t end = 0;
};

// The first leaf goes to `offset`, and the other nodes follow it.
Tree WriteTree(File& file, int64_t offset, const KeyIndex& keys, const NodeFormat& format);

}  // namespace qv::db::xbase
