// SPDX-License-Identifier: MIT
#pragma once

// The tree shapes that the benchmarks build, given as the parent of every node, so that each
// contender builds the same tree by the same appends in the same order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

enum class EShape { Wide, Chain, FourAry, Random };

inline constexpr EShape kShapes[] = {EShape::Wide, EShape::Chain, EShape::FourAry, EShape::Random};

inline std::string ShapeName(EShape shape) {
  switch (shape) {
    case EShape::Wide: return "wide";
    case EShape::Chain: return "chain";
    case EShape::FourAry: return "4-ary";
    case EShape::Random: return "random";
  }
  return "?";
}

// Node 0 is the root; node i > 0 hangs under node parents[i]: the root (wide), node i-1
// (chain), node (i-1)/4 (balanced 4-ary, in breadth-first order), or a uniformly random
// earlier node (fixed seed).
inline std::vector<std::uint32_t> ParentsOf(EShape shape, std::size_t size) {
  std::mt19937_64 random(20261222);
  std::vector<std::uint32_t> parents(size, 0);
  for (std::size_t i = 1; i < size; ++i) {
    switch (shape) {
      case EShape::Wide: parents[i] = 0; break;
      case EShape::Chain: parents[i] = static_cast<std::uint32_t>(i - 1); break;
      case EShape::FourAry: parents[i] = static_cast<std::uint32_t>((i - 1) / 4); break;
      case EShape::Random:
        parents[i] = static_cast<std::uint32_t>(std::uniform_int_distribution<std::size_t>(0, i - 1)(random));
        break;
    }
  }
  return parents;
}

// Makes node i with make(i) and appends it to its parent, in index order. `nodes` is the
// caller's scratch, reserved before any timing, so that a build allocates nothing but nodes.
template <class TNode, class TMake, class TAppend>
TNode* BuildShape(const std::vector<std::uint32_t>& parents, std::vector<TNode*>& nodes, TMake make,
                  TAppend append) {
  nodes.clear();
  for (std::size_t i = 0; i < parents.size(); ++i) {
    TNode* node = make(i);
    nodes.push_back(node);
    if (i > 0) {
      append(*nodes[parents[i]], node);
    }
  }
  return nodes.empty() ? nullptr : nodes.front();
}

// The number of levels below the root.
inline std::size_t DepthOf(const std::vector<std::uint32_t>& parents) {
  std::vector<std::uint32_t> depths(parents.size(), 0);
  std::uint32_t deepest = 0;
  for (std::size_t i = 1; i < parents.size(); ++i) {
    depths[i] = depths[parents[i]] + 1;
    deepest = std::max(deepest, depths[i]);
  }
  return deepest;
}
