// SPDX-License-Identifier: MIT
#pragma once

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

// A depth-first walk in one order (pre-, post- or in-order), yielding node pointers. It
// stands on one node (null: past the end) with that node's parent, and keeps no stack: a
// step follows the links. A walk made by Over() covers one subtree and
// ends where that subtree ends, whatever changes outside it; the pre-order walk made from a
// node alone runs on through the rest of its whole tree (the deep_begin() form, which the
// caller stops at deep_end()). Two iterators are equal when they stand on the same node.
// TValue is T or const T; the mutable form converts to the const one.
template <class TValue, EWalkOrder kOrder>
class CWalkIterator
    : public CIteratorFacade<CWalkIterator<TValue, kOrder>, CWalkIterator<std::remove_const_t<TValue>, kOrder>,
                             CWalkPlace<std::remove_const_t<TValue>>, TValue*> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CWalkIterator, CWalkIterator<T, kOrder>, CWalkPlace<T>, TValue*>;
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
