// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Where a climb stands (in both forms: a const pointer).
template <class T>
struct CAncestorPlace {
  const T* m_node = nullptr;
};

// The climb from a node to its root: the parent, the grandparent, ... the root, each step one
// parent link. It stands on one ancestor (null: past the root), which it reads when it steps,
// so it follows the tree as it is then. TValue is T or const T; the mutable form converts to
// the const one.
template <class TValue>
class CAncestorIterator : public CIteratorFacade<CAncestorIterator<TValue>, CAncestorIterator<std::remove_const_t<TValue>>,
                                                 CAncestorPlace<std::remove_const_t<TValue>>, TValue*> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CAncestorIterator, CAncestorIterator<T>, CAncestorPlace<T>, TValue*>;
  using place = CAncestorPlace<T>;
  using place::m_node;
  friend facade;

 public:
  using facade::facade;

  CAncestorIterator() = default;

  // Effects: the climb standing on `ancestor` (null: the end).
  explicit CAncestorIterator(TValue* ancestor) noexcept { m_node = ancestor; }

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_node != nullptr, "ancestor iterator *", "dereferenced at its end");
    return const_cast<TValue*>(m_node);  // a node of the tree the mutable form came from
  }

  CAncestorIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_node != nullptr, "ancestor iterator ++", "stepped at its end");
    m_node = algorithms::Parent(*m_node);
    return *this;
  }

 private:
  bool SamePlace(const CAncestorIterator& other) const noexcept { return m_node == other.m_node; }
};

}  // namespace Types::Detail
