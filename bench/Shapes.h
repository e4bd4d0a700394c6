#pragma once

// The tree shapes that the benchmarks walk, built from the demonstration's node classes.

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nodes/Nodes.h"

enum class EShape { Wide, Chain, FourAry, Random };

inline std::string ShapeName(EShape shape) {
  switch (shape) {
    case EShape::Wide: return "wide";
    case EShape::Chain: return "chain";
    case EShape::FourAry: return "4-ary";
    case EShape::Random: return "random";
  }
  return "?";
}

// Every third node is a CNodeDerived1, every third a CNodeDerived2.
inline std::unique_ptr<CNodeBase> MakeNode(std::size_t index) {
  switch (index % 3) {
    case 1: return std::make_unique<CNodeDerived1>();
    case 2: return std::make_unique<CNodeDerived2>();
    default: return std::make_unique<CNodeBase>();
  }
}

// Node i > 0 hangs under node ParentOf(i): the root (wide), node i-1 (chain), node (i-1)/4
// (balanced 4-ary, in breadth-first order), or a uniformly random earlier node (fixed seed).
inline std::unique_ptr<CNodeBase> BuildTree(EShape shape, std::size_t size) {
  std::mt19937_64 random(20261222);
  std::vector<CNodeBase*> nodes;
  nodes.reserve(size);
  std::unique_ptr<CNodeBase> root = MakeNode(0);
  nodes.push_back(root.get());
  for (std::size_t i = 1; i < size; ++i) {
    std::size_t parent = 0;
    switch (shape) {
      case EShape::Wide: parent = 0; break;
      case EShape::Chain: parent = i - 1; break;
      case EShape::FourAry: parent = (i - 1) / 4; break;
      case EShape::Random: parent = std::uniform_int_distribution<std::size_t>(0, i - 1)(random); break;
    }
    std::unique_ptr<CNodeBase> node = MakeNode(i);
    nodes.push_back(node.get());
    nodes[parent]->AddChild(std::move(node));
  }
  return root;
}
