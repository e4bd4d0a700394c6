// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

#include "ByValueIterator.h"
#include "Check.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// The climb from a node to its root: the parent, the grandparent, ... the root, each step one
// parent link. It stands on one ancestor (null: past the root), which it reads when it steps,
// so it follows the tree as it is then. TValue is T or const T; the mutable form converts to
// the const one.
template <class TValue>
class CAncestorIterator : public CByValueIterator<TValue*> {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TValue>>;

 public:
  using pointer = TValue*;

  CAncestorIterator() = default;

  // Effects: the climb standing on `ancestor` (null: the end).
  explicit CAncestorIterator(TValue* ancestor) noexcept : m_node(ancestor) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CAncestorIterator(const CAncestorIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_node(other.m_node) {}

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_node != nullptr, "ancestor iterator *", "dereferenced at its end");
    return m_node;
  }
  TValue* operator->() const noexcept { return **this; }

  CAncestorIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_node != nullptr, "ancestor iterator ++", "stepped at its end");
    m_node = algorithms::Parent(*m_node);
    return *this;
  }
  CAncestorIterator operator++(int) noexcept {
    CAncestorIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CAncestorIterator& a, const CAncestorIterator& b) noexcept {
    return a.m_node == b.m_node;
  }

 private:
  template <class>
  friend class CAncestorIterator;

  TValue* m_node = nullptr;
};

}  // namespace Types::Detail
