/*
 * Lays out a sorted key set as a tree of nodes of one size, written in a single run from `offset`.
 * Leaves come first, then each level of parents, until a level has only one node, the root.
 * `level_` collects one entry per written node and becomes the list of children for the next
 * level.
 */
#include "platform/database/drivers/xbase/index_tree.h"

#include <utility>
#include <vector>

namespace qv::db::xbase {
namespace {

// Writes the nodes of one level after another, from left to right.
class TreeWriter {
 public:
  TreeWriter(File& file, int64_t offset, const NodeFormat& format)
      : file_(file), format_(format), offset_(offset) {}

  Tree Write(const KeyIndex& keys) {
    WriteLeaves(keys);
    // The exchange empties `level_` before the parents are written, since WriteNode takes an empty
    // level to mean that a node has no left neighbour. Levels shrink only if `most_children` is at
    // least 2.
    const int64_t last_leaf = level_.back().child;
    while (level_.size() > 1) WriteParents(std::exchange(level_, {}));
    return {.last_leaf = last_leaf, .root = level_.back().child, .end = offset_};
  }

 private:
  void WriteLeaves(const KeyIndex& keys) {
    std::vector<TreeEntry> leaf;
    size_t used = 0;
    keys.Visit({}, [&](const KeyIndex::Entry& next) {
      TreeEntry entry{std::string(next.key), next.record};
      if (!leaf.empty()) used += format_.cost(entry.key, leaf.back().key);
      if (used > format_.leaf_room) {
        WriteNode({.entries = leaf, .leaf = true}, false);
        leaf.clear();
      }
      // The first entry of a leaf has no predecessor to share anything with, so its cost is
      // computed anew.
      if (leaf.empty()) used = format_.cost(entry.key, {});
      leaf.push_back(std::move(entry));
      return true;
    });
    // Without any keys this still writes one empty leaf, which is then the root.
    WriteNode({.entries = leaf, .leaf = true}, true);
  }

  // The children are shared out evenly, so that the last parent is not left with one.
  void WriteParents(const std::vector<TreeEntry>& children) {
    std::span<const TreeEntry> rest = children;
    for (size_t nodes = (rest.size() - 1) / format_.most_children + 1; nodes > 0; --nodes) {
      // Rounds up over the nodes that are left: 10 children with at most 4 each make 3 nodes, of
      // 4, 3 and 3.
      const size_t count = (rest.size() - 1) / nodes + 1;
      WriteNode({.entries = rest.first(count)}, nodes == 1);
      rest = rest.subspan(count);
    }
  }

  void WriteNode(TreeNode node, bool last) {
    node.root = last && level_.empty();
    // Neighbours can be named before they are written, because the nodes of a level lie side by
    // side.
    if (!level_.empty()) node.left = offset_ - format_.size;
    if (!last) node.right = offset_ + format_.size;
    std::string bytes = format_.encode(node);
    bytes.resize(format_.size);
    file_.WriteAt(offset_, bytes);
    level_.push_back(node.entries.empty() ? TreeEntry() : node.entries.back());
    level_.back().child = offset_;
    offset_ += format_.size;
  }

  File& file_;
  const NodeFormat& format_;
  int64_t offset_;
  std::vector<TreeEntry> level_;  // one for each node of the level that is being written
};

}  // namespace

Tree WriteTree(File& file, int64_t offset, const KeyIndex& keys, const NodeFormat& format) {
  return TreeWriter(file, offset, format).Write(keys);
}

}  // namespace qv::db::xbase
