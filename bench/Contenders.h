#pragma once

// The two trees under test, behind one interface, so that every benchmark body is written
// once for both: the library's demo nodes and the pointer tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/PointerTree.h"
#include "bench/Shapes.h"
#include "nodes/Nodes.h"

struct CLibrary {
  using node = CNodeBase;
  using tree = std::unique_ptr<CNodeBase>;

  // Every third node is a CNodeDerived1, every third a CNodeDerived2.
  static CNodeBase* MakeNode(std::size_t index) {
    switch (index % 3) {
      case 1: return new CNodeDerived1();
      case 2: return new CNodeDerived2();
      default: return new CNodeBase();
    }
  }

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(parents, scratch, MakeNode,
                           [](CNodeBase& parent, CNodeBase* child) { parent.AddChild(child); }));
  }

  static tree Copy(const node& root) { return tree(root.Clone()); }
};

struct CPointer {
  using node = CPointerNode;
  using tree = CPointerTree;

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(
        parents, scratch, [](std::size_t index) { return new CPointerNode(static_cast<int>(index)); },
        [](CPointerNode& parent, CPointerNode* child) { parent.Append(child); }));
  }

  static tree Copy(const node& root) { return CopySubtree(root); }
};
