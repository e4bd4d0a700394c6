// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::Equal and Types::Mismatch: two subtrees compared node by node, for a test of a tree
// transformation that wants to say where the result went wrong.

#include <concepts>
#include <utility>

#include "GenericTree.h"
#include "detail/TreeQueries.h"

namespace Types {

// Requires: `equal(const T&, const T&)` (anything std::invoke calls so, such as a pointer to a
//   member function) says whether two nodes in the same place are equal.
// Effects: walks the subtrees of `a` and `b` (not their siblings) in pre-order, in lockstep,
//   and returns the first pair of nodes that differs:
//   - {x, y}, the nodes in the same place, when `equal(*x, *y)` is false;
//   - where the shapes part, the node that one subtree has and the other lacks, with null for
//     the other: {c, null} when x has a first child c and y is a leaf (or {null, c} the other
//     way), and {s, null} when x has a next sibling s and y is the last child (or {null, s});
//   - {null, null} when the subtrees have the same shape and every pair is equal.
//   Each pair is compared before the nodes below it, so unequal nodes are found before the
//   shapes below them part. `equal` is called once per pair, up to the first difference.
// Throws: what `equal` throws; nothing is changed.
// Complexity: O(k) for the k pairs walked, plus their calls of `equal`; constant stack.
template <class T, class TEqual>
  requires std::predicate<TEqual&, const T&, const T&>
[[nodiscard]] std::pair<const T*, const T*> Mismatch(const CGenericTree<T>& a, const CGenericTree<T>& b, TEqual&& equal) {
  return Detail::CTreeQueries<T>::Mismatch(static_cast<const T&>(a), static_cast<const T&>(b), equal);
}

// Effects: true when the subtrees of `a` and `b` have the same shape and `equal` holds for
//   every pair of nodes in the same place, that is when Mismatch(a, b, equal) is {null, null}.
// Throws, Complexity: as Mismatch.
template <class T, class TEqual>
  requires std::predicate<TEqual&, const T&, const T&>
[[nodiscard]] bool Equal(const CGenericTree<T>& a, const CGenericTree<T>& b, TEqual&& equal) {
  const auto [x, y] = Mismatch(a, b, equal);
  return x == nullptr && y == nullptr;
}

}  // namespace Types
