// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::SortSubtree: every level of a subtree sorted, each node's children among themselves.

#include <functional>

#include "GenericTree.h"

namespace Types {

// Requires: `compare` is a strict weak order on const T*.
// Effects: sorts the children of every node of `node`'s subtree, each list stably, as
//   SortChildren(compare) does (on the links: iterators and pointers stay valid and keep
//   their nodes). When `compare` throws, every node is still where it was in the tree but
//   for its place among its siblings: the lists sorted so far stay sorted, one is in an
//   unspecified order, and the others are as they were.
// Complexity: O(n) for the walk over the n nodes, plus O(k log k) comparisons for each list
//   of k children (O(n log n) at most); no allocation, constant stack.
template <class T, class TCompare>
void SortSubtree(CGenericTree<T>& node, TCompare compare) {
  // A node's children are sorted when the pre-order walk enters it, before it steps down to
  // the first of them: the walk then meets every list in its new order.
  for (T* at : static_cast<T&>(node).subtree()) {
    at->SortChildren(std::ref(compare));
  }
}

}  // namespace Types
