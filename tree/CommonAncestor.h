// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::LowestCommonAncestor: where the paths from two nodes to their root meet.

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/TreeQueries.h"

namespace Types {

// Requires: `a` and `b` are not null.
// Effects: the deepest node that is an ancestor of both, where a node counts as its own
//   ancestor: LowestCommonAncestor(a, a) is a, and when a is an ancestor of b it is a. Null
//   when `a` and `b` are in different trees. (CGenericTree::IsAncestorOf asks for a proper
//   ancestor.)
// Complexity: O(depth of a + depth of b).
template <class T>
[[nodiscard]] T* LowestCommonAncestor(CGenericTree<T>* a, CGenericTree<T>* b) noexcept {
  GENERICTREE_CHECK(a != nullptr && b != nullptr, "LowestCommonAncestor", "null node");
  return Detail::CTreeQueries<T>::CommonAncestor(static_cast<T*>(a), static_cast<T*>(b));
}
template <class T>
[[nodiscard]] const T* LowestCommonAncestor(const CGenericTree<T>* a, const CGenericTree<T>* b) noexcept {
  GENERICTREE_CHECK(a != nullptr && b != nullptr, "LowestCommonAncestor", "null node");
  return Detail::CTreeQueries<T>::CommonAncestor(static_cast<const T*>(a), static_cast<const T*>(b));
}

}  // namespace Types
