// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/Shapes.h"

// The library as a contender, with nodes of TNode that kMake makes: built by AddChild, copied
// by Clone(), destroyed by deleting the root.
template <class TNode, TNode* (*kMake)(std::size_t)>
struct CLibraryOf {
  using node = TNode;
  using tree = std::unique_ptr<TNode>;

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(parents, scratch, kMake, [](TNode& parent, TNode* child) { parent.AddChild(child); }));
  }

  static tree Copy(const node& root) { return tree(root.Clone()); }
};

// The same, copied by a recursive copy (CopyRecursive) instead of Clone().
template <class TLibrary, auto kCopy>
struct CCopiedBy : TLibrary {
  static typename TLibrary::tree Copy(const typename TLibrary::node& root) { return kCopy(root); }
};
