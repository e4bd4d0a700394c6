#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "tree/TreeAlgorithms.h"

namespace Types::Detail {

// Pre-order iteration over a subtree. It holds the current node only (null: past the last
// node of the whole tree) and keeps no stack: a step follows the links (PreorderNext).
// TValue is T or const T; the mutable form converts to the const one.
template <class TValue>
class CDeepIterator {
  using node_type = std::remove_const_t<TValue>;

 public:
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::input_iterator_tag;  // yields pointers by value
  using value_type = TValue*;
  using difference_type = std::ptrdiff_t;
  using reference = TValue*;
  using pointer = void;

  CDeepIterator() = default;
  explicit CDeepIterator(TValue* node) noexcept : m_node(node) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CDeepIterator(const CDeepIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_node(other.m_node) {}

  TValue* operator*() const noexcept { return m_node; }

  CDeepIterator& operator++() noexcept {
    m_node = CTreeAlgorithms<node_type>::PreorderNext(m_node);
    return *this;
  }
  CDeepIterator operator++(int) noexcept {
    CDeepIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CDeepIterator& a, const CDeepIterator& b) noexcept {
    return a.m_node == b.m_node;
  }

  friend bool IsPastTree(const CDeepIterator& it) noexcept { return it.m_node == nullptr; }

 private:
  template <class>
  friend class CDeepIterator;

  TValue* m_node = nullptr;
};

}  // namespace Types::Detail
