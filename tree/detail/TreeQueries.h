// SPDX-License-Identifier: MIT
#pragma once

// Questions about where a node stands and what lies below it: the k-th child, a node's index
// and the node at a path of indices, ancestry, the lowest common ancestor, the size and the
// height of a subtree, and the facts about a range of siblings that the editing checks ask.
// They only read links, through CTreeAlgorithms, and none recurses.

#include <algorithm>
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

  // Effects: the number of children before `node` in its parent's list; 0 for a root.
  // Complexity: O(min(k, n - k)) for the child at index k of n: it steps towards both ends of
  //   the list at once, and the end it reaches first tells the index, from the front or, with
  //   the child count, from the back.
  static std::size_t Index(const T& node) noexcept {
    const T* const parent = algorithms::Parent(node);
    if (parent == nullptr) {
      return 0;
    }
    const T* back = &node;
    const T* ahead = &node;
    for (std::size_t steps = 0;; ++steps) {
      back = algorithms::PrevSibling(*back);
      if (back == nullptr) {
        return steps;
      }
      ahead = algorithms::NextSibling(*ahead);
      if (ahead == nullptr) {
        return algorithms::ChildCount(*parent) - 1 - steps;
      }
    }
  }

  // Effects: the number of levels below `node`: 0 for a leaf, else one more than its
  //   highest child's.
  // Complexity: O(n) for the n nodes of its subtree; constant stack.
  static std::size_t Height(const T& node) noexcept {
    const T* at = &node;
    std::size_t depth = 0;
    std::size_t height = 0;
    for (;;) {
      if (const T* const first = algorithms::FirstChild(*at)) {
        at = first;
        ++depth;
        continue;
      }
      height = std::max(height, depth);
      // Up to the nearest node below `node` with a next sibling, which is where the walk goes on.
      while (at != &node && algorithms::NextSibling(*at) == nullptr) {
        at = algorithms::Parent(*at);
        --depth;
      }
      if (at == &node) {
        return height;
      }
      at = algorithms::NextSibling(*at);
    }
  }

  // Effects: the node reached from `root` by taking, for each index of `path` in turn, the
  //   child at that index; null when one of them does not exist.
  // Complexity: O(min(k, n - k)) a step, for the child at index k of n.
  template <class TNode, class TPath>
  static TNode* Follow(TNode& root, const TPath& path) {
    TNode* node = &root;
    for (const auto& k : path) {
      node = ChildAt(*node, static_cast<std::size_t>(k));  // a negative int names no child
      if (node == nullptr) {
        break;
      }
    }
    return node;
  }

  // Effects: true when `ancestor` is a proper ancestor of `node` (never `node` itself).
  // Complexity: O(depth of `node`).
  static bool IsProperAncestor(const T& ancestor, const T& node) noexcept {
    return algorithms::IsProperAncestor(algorithms::Links(ancestor), algorithms::Links(node));
  }

  // Effects: true when one of `a` and `b` is a proper ancestor of the other.
  // Complexity: O(1) for two siblings or two leaves (a leaf is nobody's ancestor), else
  //   O(depth of `a` + depth of `b`).
  static bool OnOneLine(const T& a, const T& b) noexcept {
    if (algorithms::Parent(a) == algorithms::Parent(b)) {
      return false;
    }
    return (!algorithms::IsLeaf(a) && IsProperAncestor(a, b)) || (!algorithms::IsLeaf(b) && IsProperAncestor(b, a));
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
