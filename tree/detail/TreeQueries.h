// SPDX-License-Identifier: MIT
#pragma once

// Questions about where a node stands and what lies below it: the k-th child, ancestry, the
// lowest common ancestor, the size of a subtree, and the facts about a range of siblings that
// the editing checks ask. They only read links, through CTreeAlgorithms, and none recurses.

#include <cstddef>
#include <functional>
#include <utility>

#include "TreeAlgorithms.h"

namespace Types::Detail {

template <class T>
struct CTreeQueries {
  using algorithms = CTreeAlgorithms<T>;

  // Effects: the child at index `k` (0 the first), or null when there are k or fewer.
  // Complexity: O(min(k, n - k)) for n children: it walks from the nearer end.
  template <class TNode>
  static TNode* ChildAt(TNode& parent, std::size_t k) noexcept {
    const std::size_t count = algorithms::ChildCount(parent);
    if (k >= count) {
      return nullptr;
    }
    TNode* child = nullptr;
    if (k <= count - 1 - k) {
      child = algorithms::FirstChild(parent);
      for (; k > 0; --k) {
        child = algorithms::NextSibling(*child);
      }
    } else {
      child = algorithms::LastChild(parent);
      for (std::size_t back = count - 1 - k; back > 0; --back) {
        child = algorithms::PrevSibling(*child);
      }
    }
    return child;
  }

  // Effects: true when `ancestor` is a proper ancestor of `node` (never `node` itself).
  // Complexity: O(depth of `node`).
  static bool IsProperAncestor(const T& ancestor, const T& node) noexcept {
    return algorithms::IsProperAncestor(algorithms::Links(ancestor), algorithms::Links(node));
  }

  // Effects: the deepest node that is an ancestor of both `a` and `b`, each counting as its
  //   own ancestor; null when they are in different trees.
  // Complexity: O(depth of `a` + depth of `b`): both depths are measured, the deeper node
  //   climbs to the other's depth, then both climb until they meet (at null for two trees).
  template <class TNode>
  static TNode* CommonAncestor(TNode* a, TNode* b) noexcept {
    std::size_t depthA = algorithms::Depth(*a);
    std::size_t depthB = algorithms::Depth(*b);
    for (; depthA > depthB; --depthA) {
      a = algorithms::Parent(*a);
    }
    for (; depthB > depthA; --depthB) {
      b = algorithms::Parent(*b);
    }
    while (a != b) {
      a = algorithms::Parent(*a);
      b = algorithms::Parent(*b);
    }
    return a;
  }

  // Effects: the number of nodes in `node`'s subtree, `node` included.
  // Complexity: O(n) for those n nodes; constant stack.
  static std::size_t SubtreeSize(const T& node) noexcept {
    std::size_t size = 0;
    for (auto cursor = algorithms::CursorAt(&node); cursor.m_node != nullptr; algorithms::PreorderStep(cursor, &node)) {
      ++size;
    }
    return size;
  }

  // Effects: walks `a`'s and `b`'s subtrees in pre-order, in lockstep, and returns the first
  //   pair that differs: the two nodes in the same place when `equal(x, y)` is false, or,
  //   where the shapes part, the node one subtree has and the other lacks there (a first
  //   child, or a next sibling) with null for the other; {null, null} when none differs.
  //   `equal` is called once per pair, in pre-order, up to the first difference.
  // Complexity: O(k) for the k pairs walked, plus their calls of `equal`; constant stack.
  template <class TEqual>
  static std::pair<const T*, const T*> Mismatch(const T& a, const T& b, TEqual& equal) {
    const T* x = &a;
    const T* y = &b;
    for (;;) {
      if (!std::invoke(equal, *x, *y)) {
        return {x, y};
      }
      const T* nextX = algorithms::FirstChild(*x);
      const T* nextY = algorithms::FirstChild(*y);
      // Two leaves: the next pair is the nearest pair of next siblings on the way up to the
      // starts, whose own siblings are not compared. x and y climb together, so y is at `b`
      // when x is at `a`.
      while (nextX == nullptr && nextY == nullptr && x != &a) {
        nextX = algorithms::NextSibling(*x);
        nextY = algorithms::NextSibling(*y);
        x = algorithms::Parent(*x);
        y = algorithms::Parent(*y);
      }
      if (nextX == nullptr || nextY == nullptr) {
        return {nextX, nextY};  // {null, null} back at the starts: no difference
      }
      x = nextX;
      y = nextY;
    }
  }

  // A range of siblings is given by its first child and the child after its last (null for
  // the end of the list), as the child iterators name them.

  // Effects: true when `node` is one of the children in [first, last).
  // Complexity: O(k) for the k children from `first` to `node` or to `last`.
  static bool RangeHolds(const T* first, const T* last, const T* node) noexcept {
    for (const T* child = first; child != last && child != nullptr; child = algorithms::NextSibling(*child)) {
      if (child == node) {
        return true;
      }
    }
    return false;
  }

  // Effects: true when [first, last) is a range: `last` is `first` or comes after it.
  // Complexity: O(k) for the k children from `first` on.
  static bool IsRange(const T* first, const T* last) noexcept {
    const T* child = first;
    while (child != last && child != nullptr) {
      child = algorithms::NextSibling(*child);
    }
    return child == last;
  }

  // Requires: [first, last) is a range of one node's children.
  // Effects: true when `node` or one of its ancestors is in the range.
  // Complexity: O(depth of `node` + k) for the k children of the range.
  static bool RangeHoldsAncestorOf(const T* first, const T* last, const T& node) noexcept {
    if (first == last) {
      return false;
    }
    const T* const parent = algorithms::Parent(*first);
    for (const T* up = &node; up != nullptr; up = algorithms::Parent(*up)) {
      if (algorithms::Parent(*up) == parent) {
        return RangeHolds(first, last, up);
      }
    }
    return false;
  }
};

}  // namespace Types::Detail
