// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::SwapSubtrees: two nodes trade places, each with its subtree, in O(1).

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/TreeAlgorithms.h"
#include "detail/TreeQueries.h"

namespace Types {

// Requires: `a` and `b` both have a parent (a root has no place to trade: give it one with
//   ReplaceChild, which hands back the node it replaces as a root), and neither is an
//   ancestor of the other (checked in debug and hardened builds, by a climb).
// Effects: `a` takes `b`'s place among `b`'s siblings and `b` takes `a`'s, each with its
//   subtree: in one list (next to each other or not), in two lists of one tree, or in two
//   trees, which then trade the subtrees. Nothing is copied or allocated; every iterator and
//   pointer to a moved node stays valid, as after MoveChild. Swapping a node with itself does
//   nothing.
// Complexity: O(1); in debug and hardened builds, O(depth of `a` + depth of `b`) for the
//   ancestry check, but O(1) for two siblings or two leaves.
template <class T>
void SwapSubtrees(CGenericTree<T>& a, CGenericTree<T>& b) noexcept {
  T& first = static_cast<T&>(a);
  T& second = static_cast<T&>(b);
  if (&first == &second) {
    return;
  }
  GENERICTREE_CHECK(!a.IsRoot() && !b.IsRoot(), "SwapSubtrees",
                    "a root has no place to trade (give it one with ReplaceChild)");
  GENERICTREE_CHECK(!Detail::CTreeQueries<T>::OnOneLine(first, second), "SwapSubtrees",
                    "one node is an ancestor of the other");
  Detail::CTreeAlgorithms<T>::Swap(first, second);
}

}  // namespace Types
