// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::PathOf and Types::NodeAt: where a node stands, as the indices of the children taken
// from its root down to it, and the node that such a path leads to.

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <ranges>
#include <vector>

#include "GenericTree.h"
#include "detail/TreeQueries.h"

namespace Types {

// Effects: the index among its siblings (GetIndex()) of each node from the root's child down
//   to `node`, in that order: NodeAt(*node.GetRoot(), PathOf(node)) is `node`. Empty for a
//   root.
// Throws: std::bad_alloc from the vector; nothing else changes.
// Complexity: O(d) for the climb and the vector of d indices, d the depth of `node`, plus
//   O(min(k, n - k)) for each of its ancestors' indices (GetIndex).
template <class T>
[[nodiscard]] std::vector<std::size_t> PathOf(const CGenericTree<T>& node) {
  std::vector<std::size_t> path(node.GetDepth());
  const T* at = static_cast<const T*>(&node);
  for (auto index = path.rbegin(); index != path.rend(); ++index) {
    *index = at->GetIndex();
    at = at->GetParent();
  }
  return path;
}

// Requires: `path` is a range of indices (std::size_t, or integers that convert to it), or a
//   braced list of them.
// Effects: the node reached from `root` by taking, for each index of `path` in turn, the
//   child at that index (GetChild); `root` itself for an empty path; null when a step does
//   not exist.
// Complexity: O(min(k, n - k)) a step, for the child at index k of n.
template <class T, class TPath>
  requires std::ranges::input_range<const TPath&> &&
           std::convertible_to<std::ranges::range_reference_t<const TPath&>, std::size_t>
[[nodiscard]] T* NodeAt(CGenericTree<T>& root, const TPath& path) {
  return Detail::CTreeQueries<T>::Follow(static_cast<T&>(root), path);
}
template <class T, class TPath>
  requires std::ranges::input_range<const TPath&> &&
           std::convertible_to<std::ranges::range_reference_t<const TPath&>, std::size_t>
[[nodiscard]] const T* NodeAt(const CGenericTree<T>& root, const TPath& path) {
  return Detail::CTreeQueries<T>::Follow(static_cast<const T&>(root), path);
}
template <class T>
[[nodiscard]] T* NodeAt(CGenericTree<T>& root, std::initializer_list<std::size_t> path) noexcept {
  return Detail::CTreeQueries<T>::Follow(static_cast<T&>(root), path);
}
template <class T>
[[nodiscard]] const T* NodeAt(const CGenericTree<T>& root, std::initializer_list<std::size_t> path) noexcept {
  return Detail::CTreeQueries<T>::Follow(static_cast<const T&>(root), path);
}

}  // namespace Types
