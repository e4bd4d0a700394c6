// SPDX-License-Identifier: MIT
#pragma once

// The trees the parallel passes are tested on: nodes that carry the data a pass computes, in
// the shapes that stress a pass differently (one wide level, a chain, a comb, a balanced and a
// random tree, a long handle with a wide end), each node numbered in pre-order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tree/GenericTree.h"

namespace ParallelTest {

class CItem : public Types::CGenericTree<CItem> {
 public:
  explicit CItem(std::size_t label) noexcept : m_label(label) {}
  CItem(const CItem&) = default;
  virtual ~CItem() = default;
  CItem* Clone() const override { return new CItem(*this); }

  std::size_t m_label;  // its place in pre-order
  std::size_t m_size = 0;
  std::size_t m_depth = 0;
};

// A class derived from the node class, for the passes over a U.
class CGroup : public CItem {
 public:
  using CItem::CItem;
  CItem* Clone() const override { return new CGroup(*this); }
};

enum class EShape { kWide, kChain, kComb, kFourAry, kRandom, kBroom };

struct CShape {
  const char* m_name;
  EShape m_shape;
};

inline constexpr CShape kShapes[] = {
    {"wide", EShape::kWide},   {"chain", EShape::kChain},   {"comb", EShape::kComb},
    {"fourary", EShape::kFourAry}, {"random", EShape::kRandom}, {"broom", EShape::kBroom},
};

// A tree of `size` nodes (at least 1) of `shape`, the root a CGroup; `nodes` lists them by label
// (pre-order).
inline std::unique_ptr<CItem> MakeTree(EShape shape, std::size_t size, std::vector<CItem*>& nodes,
                                       std::uint64_t seed = 20261222) {
  std::mt19937_64 random(seed);
  std::vector<CItem*> made{new CGroup(0)};
  std::unique_ptr<CItem> root(made.front());
  for (std::size_t i = 1; i < size; ++i) {
    std::size_t parent = 0;
    switch (shape) {
      case EShape::kWide: parent = 0; break;
      case EShape::kChain: parent = i - 1; break;
      case EShape::kComb: parent = i < 2 ? 0 : i % 2 == 0 ? i - 2 : i - 1; break;
      case EShape::kFourAry: parent = (i - 1) / 4; break;
      case EShape::kRandom: parent = std::uniform_int_distribution<std::size_t>(0, i - 1)(random); break;
      case EShape::kBroom: parent = i <= size / 2 ? i - 1 : size / 2; break;
    }
    CItem& to = *made[parent];
    // The comb's spine, the even nodes, goes first: every node on the way down has a sibling.
    made.push_back(shape == EShape::kComb && i % 2 == 0 ? &to.EmplaceChildAt<CItem>(to.begin(), 0) : &to.EmplaceChild<CItem>(0));
  }
  nodes.clear();
  for (CItem* node : root->subtree()) {
    node->m_label = nodes.size();
    nodes.push_back(node);
  }
  return root;
}

// The size of every node's subtree, by label, from the sequential post-order walk.
inline std::vector<std::size_t> SubtreeSizes(const CItem& root, std::size_t count) {
  std::vector<std::size_t> sizes(count, 1);
  for (const CItem* node : root.postorder_subtree()) {
    if (node != &root) {
      sizes[node->GetParent()->m_label] += sizes[node->m_label];
    }
  }
  return sizes;
}

// Names a row of kShapes in the test's listing.
inline std::string ShapeName(const CShape& shape) { return shape.m_name; }
inline void PrintTo(const CShape& shape, std::ostream* out) { *out << shape.m_name; }

}  // namespace ParallelTest
