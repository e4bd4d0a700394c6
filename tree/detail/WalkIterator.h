// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Where a depth-first walk stands (in both forms: const pointers).
template <class T>
struct CWalkPlace {
  typename CTreeAlgorithms<T>::template CCursor<const T> m_cursor{};
  const CTreeLinks<T>* m_root = nullptr;  // the subtree walked; null: no bound
};

// The pre- and post-order walks go both ways; the in-order walk, whose step back would have
// to tell a first child apart from its parent's turn, forwards only.
template <EWalkOrder kOrder>
using WalkConcept =
    std::conditional_t<kOrder == EWalkOrder::kInorder, std::forward_iterator_tag, std::bidirectional_iterator_tag>;

// A depth-first walk in one order (pre-, post- or in-order), yielding node pointers. It
// stands on one node (null: past the end) with that node's parent, and keeps no stack: a
// step follows the links. A walk made by Over() covers one subtree and ends where that
// subtree ends, whatever changes outside it; its end (EndOf) knows the subtree, so that --
// steps back from it to the last node. The pre-order walk made from a node alone runs on
// through the rest of its whole tree (the deep_begin() form, which the caller stops at
// deep_end()), and back up to the tree's root; past the tree's end it still knows that root.
// Two iterators are equal when they stand on the same node. TValue is T or const T; the
// mutable form converts to the const one.
// Complexity: a step either way is O(1 + k) for the k levels it climbs or descends, O(1)
// amortised over a walk in one direction (every edge is climbed and descended once).
template <class TValue, EWalkOrder kOrder>
class CWalkIterator
    : public CIteratorFacade<CWalkIterator<TValue, kOrder>, CWalkIterator<std::remove_const_t<TValue>, kOrder>,
                             CWalkPlace<std::remove_const_t<TValue>>, TValue*, WalkConcept<kOrder>> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CWalkIterator, CWalkIterator<T, kOrder>, CWalkPlace<T>, TValue*, WalkConcept<kOrder>>;
  using place = CWalkPlace<T>;
  using place::m_cursor;
  using place::m_root;
  friend facade;

 public:
  using facade::facade;

  CWalkIterator() = default;

  // Effects: the pre-order walk from `node` (null: past the end) to the end of its tree.
  explicit CWalkIterator(TValue* node) noexcept
    requires(kOrder == EWalkOrder::kPreorder)
  {
    m_cursor = algorithms::CursorAt(static_cast<const T*>(node));
  }

  // Effects: the walk of `root`'s subtree, standing on its first node in kOrder.
  // Complexity: O(1) in pre-order; O(k) otherwise, k the levels down to the first leaf.
  static CWalkIterator Over(TValue& root) noexcept {
    CWalkIterator walk;
    walk.m_cursor = algorithms::CursorAt(static_cast<const T*>(&root));
    walk.m_root = &root;
    if constexpr (kOrder != EWalkOrder::kPreorder) {
      algorithms::DescendToFirstLeaf(walk.m_cursor);
      algorithms::Stamp(walk.m_cursor);
    }
    return walk;
  }

  // Effects: the end of the walk of `root`'s subtree, which -- leaves for its last node.
  static CWalkIterator EndOf(TValue& root) noexcept {
    CWalkIterator walk;
    walk.m_root = &root;
    return walk;
  }

  // Effects: the pre-order walk from the node after `node`'s subtree in its whole tree, with
  //   no bound (deep_end()); past the end when there is none, knowing the tree's root then.
  // Complexity: O(1 + k) for the k ancestors of `node` that are last children.
  static CWalkIterator After(TValue& node) noexcept
    requires(kOrder == EWalkOrder::kPreorder)
  {
    CWalkIterator walk;
    walk.m_cursor = algorithms::CursorAt(static_cast<const T*>(&node));
    algorithms::SkipSubtree(walk.m_cursor, nullptr);
    algorithms::Stamp(walk.m_cursor);
    return walk;
  }

  // A pre-order walk past the end yields null; the other orders have an end to respect.
  TValue* operator*() const noexcept {
    if constexpr (kOrder != EWalkOrder::kPreorder) {
      GENERICTREE_CHECK(m_cursor.m_node != nullptr, "walk iterator *", "dereferenced at its end");
    }
    return const_cast<TValue*>(m_cursor.Node());  // a node of the tree the mutable form came from
  }

  // A pre-order step past the end stays there; the other orders have an end to respect.
  CWalkIterator& operator++() noexcept {
    if constexpr (kOrder == EWalkOrder::kPreorder) {
      if (m_cursor.m_node != nullptr) {
        algorithms::CheckStandsWhereItStood(m_cursor, "walk iterator ++");
      }
      algorithms::PreorderStep(m_cursor, m_root);
    } else {
      GENERICTREE_CHECK(m_cursor.m_node != nullptr, "walk iterator ++", "stepped at its end");
      algorithms::CheckStandsWhereItStood(m_cursor, "walk iterator ++");
      if constexpr (kOrder == EWalkOrder::kPostorder) {
        algorithms::PostorderStep(m_cursor, m_root);
      } else {
        algorithms::InorderStep(m_cursor, m_root);
      }
    }
    algorithms::Stamp(m_cursor);
    return *this;
  }

  // Requires: the iterator is not on the walk's first node (`root` in pre-order, the first
  //   leaf in post-order; for a walk with no bound, the root of its tree), nor a default one.
  // Effects: moves to the node before, in kOrder; from the end, to the last node.
  CWalkIterator& operator--() noexcept
    requires(kOrder != EWalkOrder::kInorder)
  {
    if (m_cursor.m_node == nullptr) {
      // Past the end of a subtree's walk, or of a whole tree's, which the climb there named.
      const auto* const top = m_root != nullptr ? m_root : m_cursor.m_parent;
      GENERICTREE_CHECK(top != nullptr, "walk iterator --", "stepped back at the beginning");
      if constexpr (kOrder == EWalkOrder::kPreorder) {
        m_cursor = algorithms::template PreorderLast<const T>(*top);
      } else {
        m_cursor = algorithms::template CursorOn<const T>(*top);
      }
    } else {
      algorithms::CheckStandsWhereItStood(m_cursor, "walk iterator --");
      if constexpr (kOrder == EWalkOrder::kPreorder) {
        algorithms::PreorderStepBack(m_cursor, m_root);
      } else {
        algorithms::PostorderStepBack(m_cursor, m_root);
      }
      GENERICTREE_CHECK(m_cursor.m_node != nullptr, "walk iterator --", "stepped back at the beginning");
    }
    algorithms::Stamp(m_cursor);
    return *this;
  }

  // Requires: the iterator stands on a node.
  // Effects: moves to the node after the subtree of the node it stands on, without entering
  //   it (past the end when that leaves the walk's subtree).
  // Complexity: O(1) amortised over a walk.
  void skip_subtree() noexcept
    requires(kOrder == EWalkOrder::kPreorder)
  {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, "deep iterator skip_subtree", "called at its end");
    algorithms::CheckStandsWhereItStood(m_cursor, "deep iterator skip_subtree");
    algorithms::SkipSubtree(m_cursor, m_root);
    algorithms::Stamp(m_cursor);
  }

  // True past the end of the walk's whole tree (a typed walk stops there, whatever its end).
  friend bool IsPastTree(const CWalkIterator& walk) noexcept { return walk.m_cursor.m_node == nullptr; }

 private:
  bool SamePlace(const CWalkIterator& other) const noexcept { return m_cursor.m_node == other.m_cursor.m_node; }
};

}  // namespace Types::Detail
