// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"
#include "WalkIterator.h"

namespace Types::Detail {

// Where a full-order walk stands (in both forms: const pointers): a node and its pass.
template <class T>
struct CFullorderPlace : CWalkPlace<T> {
  bool m_leaving = false;
};

// One pass of the full-order walk: `node` on the way down (`leaving` false, before its
// children) or on the way up (`leaving` true, after them).
template <class TValue>
struct CFullorderElement {
  TValue* node = nullptr;
  bool leaving = false;

  friend bool operator==(const CFullorderElement&, const CFullorderElement&) = default;
};

// The full-order walk of a subtree: every node twice, entering and leaving, so that a writer
// of nested output opens an element on the way down and closes it on the way up without a
// stack of its own. Same links and bound as CWalkIterator, both ways; equal when on the same
// pass. Complexity: O(1) a step either way.
template <class TValue>
class CFullorderIterator
    : public CIteratorFacade<CFullorderIterator<TValue>, CFullorderIterator<std::remove_const_t<TValue>>,
                             CFullorderPlace<std::remove_const_t<TValue>>, CFullorderElement<TValue>,
                             std::bidirectional_iterator_tag> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CFullorderIterator, CFullorderIterator<T>, CFullorderPlace<T>, CFullorderElement<TValue>,
                                 std::bidirectional_iterator_tag>;
  using place = CFullorderPlace<T>;
  using place::m_cursor;
  using place::m_leaving;
  using place::m_root;
  friend facade;

 public:
  using facade::facade;
  using typename facade::reference;  // a const value, which `auto& [node, leaving]` binds too

  CFullorderIterator() = default;

  // Effects: the walk of `root`'s subtree, entering `root`.
  static CFullorderIterator Over(TValue& root) noexcept {
    CFullorderIterator walk;
    walk.m_cursor = algorithms::CursorAt(static_cast<const T*>(&root));
    walk.m_root = &root;
    return walk;
  }

  // Effects: the end of the walk of `root`'s subtree, which -- leaves for leaving `root`.
  static CFullorderIterator EndOf(TValue& root) noexcept {
    CFullorderIterator walk;
    walk.m_root = &root;
    return walk;
  }

  reference operator*() const noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, "fullorder iterator *", "dereferenced at its end");
    return {const_cast<TValue*>(m_cursor.Node()), m_leaving};  // a node of the tree the mutable form came from
  }

  CFullorderIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, "fullorder iterator ++", "stepped at its end");
    algorithms::CheckStandsWhereItStood(m_cursor, "fullorder iterator ++");
    algorithms::FullorderStep(m_cursor, m_leaving, m_root);
    algorithms::Stamp(m_cursor);
    return *this;
  }

  // Requires: the iterator is neither entering the walk's root nor a default one.
  // Effects: one pass back; from the end, to leaving the root.
  CFullorderIterator& operator--() noexcept {
    if (m_cursor.m_node == nullptr) {
      GENERICTREE_CHECK(m_root != nullptr, "fullorder iterator --", "stepped back at the beginning");
      m_cursor = algorithms::template CursorOn<const T>(*m_root);
      m_leaving = true;
    } else {
      algorithms::CheckStandsWhereItStood(m_cursor, "fullorder iterator --");
      algorithms::template FullorderStep<EWay::kBack>(m_cursor, m_leaving, m_root);
      GENERICTREE_CHECK(m_cursor.m_node != nullptr, "fullorder iterator --", "stepped back at the beginning");
    }
    algorithms::Stamp(m_cursor);
    return *this;
  }

 private:
  bool SamePlace(const CFullorderIterator& other) const noexcept {
    return m_cursor.m_node == other.m_cursor.m_node && m_leaving == other.m_leaving;
  }
};

}  // namespace Types::Detail
