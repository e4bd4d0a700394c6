// SPDX-License-Identifier: MIT
#pragma once

// The trees under test, behind one interface, so that every benchmark body is written once
// for all of them: the demo's nodes on the library, the pointer tree, and (where Boost's
// headers were found) a tree of Boost.Intrusive lists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/LibraryOf.h"
#include "bench/PointerTree.h"
#include "bench/Shapes.h"
#include "nodes/Nodes.h"

#ifdef GENERICTREE_BENCH_BOOST_INTRUSIVE
#include "bench/IntrusiveTree.h"
#endif

// Every third node is a CNodeDerived1, every third a CNodeDerived2.
inline CNodeBase* MakeDemoNode(std::size_t index) {
  switch (index % 3) {
    case 1: return new CNodeDerived1();
    case 2: return new CNodeDerived2();
    default: return new CNodeBase();
  }
}

// The demo's nodes: the library with an identifier counter and Loki's visitable base.
using CDemo = CLibraryOf<CNodeBase, MakeDemoNode>;

struct CPointer : CPointerOf<MakePointerNode> {
  static tree Copy(const node& root) { return CopySubtree(root); }
};

#ifdef GENERICTREE_BENCH_BOOST_INTRUSIVE
struct CIntrusive {
  using node = CIntrusiveNode;
  using tree = CIntrusiveTree;

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(parents, scratch, MakeIntrusiveNode,
                           [](CIntrusiveNode& parent, CIntrusiveNode* child) { parent.Append(child); }));
  }

  static tree Copy(const node& root) { return CopyIntrusiveSubtree(root); }
};
#endif
