#pragma once

#include <type_traits>

#include "tree/PointerIterator.h"
#include "tree/TreeAlgorithms.h"

namespace Types::Detail {

// Pre-order iteration over a subtree. It stands on one node (null: past the last node of the
// whole tree), with that node's place in its parent's list, and keeps no stack: a step
// follows the links (PreorderStep). Two iterators are equal when they stand on the same node.
// TValue is T or const T; the mutable form converts to the const one.
template <class TValue>
class CDeepIterator : public CPointerIterator<TValue> {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TValue>>;

 public:
  CDeepIterator() = default;
  explicit CDeepIterator(TValue* node) noexcept : m_cursor(algorithms::CursorAt(node)) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CDeepIterator(const CDeepIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_cursor{other.m_cursor.m_node, other.m_cursor.m_parent, other.m_cursor.m_position} {}

  TValue* operator*() const noexcept { return m_cursor.m_node; }

  CDeepIterator& operator++() noexcept {
    algorithms::PreorderStep(m_cursor);
    return *this;
  }
  CDeepIterator operator++(int) noexcept {
    CDeepIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CDeepIterator& a, const CDeepIterator& b) noexcept {
    return a.m_cursor.m_node == b.m_cursor.m_node;
  }

  friend bool IsPastTree(const CDeepIterator& it) noexcept { return it.m_cursor.m_node == nullptr; }

 private:
  template <class>
  friend class CDeepIterator;

  typename algorithms::template CCursor<TValue> m_cursor{};
};

}  // namespace Types::Detail
