#pragma once

#include <iterator>
#include <list>
#include <type_traits>

#include "tree/detail/ByValueIterator.h"
#include "tree/detail/TreeLinks.h"

namespace Types::Detail {

// Shallow iteration over a node's children, in order, both ways. TValue is the node class T
// (mutable form) or const T (const form); the mutable form converts to the const one.
template <class TValue>
class CChildIterator : public CByValueIterator<TValue*, std::bidirectional_iterator_tag> {
  using node_type = std::remove_const_t<TValue>;
  using list_iterator = typename CChildList<node_type>::const_iterator;

 public:
  CChildIterator() = default;
  explicit CChildIterator(list_iterator position) noexcept : m_position(position) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CChildIterator(const CChildIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_position(other.m_position) {}

  TValue* operator*() const noexcept { return *m_position; }

  CChildIterator& operator++() noexcept {
    ++m_position;
    return *this;
  }
  CChildIterator operator++(int) noexcept {
    CChildIterator before = *this;
    ++m_position;
    return before;
  }
  CChildIterator& operator--() noexcept {
    --m_position;
    return *this;
  }
  CChildIterator operator--(int) noexcept {
    CChildIterator before = *this;
    --m_position;
    return before;
  }

  friend bool operator==(const CChildIterator& a, const CChildIterator& b) noexcept {
    return a.m_position == b.m_position;
  }

  // The list position, for the container's edits before it.
  friend list_iterator ListPosition(const CChildIterator& it) noexcept { return it.m_position; }

  // A child list has a real end, so the walk never runs past the tree.
  friend constexpr bool IsPastTree(const CChildIterator&) noexcept { return false; }

 private:
  template <class>
  friend class CChildIterator;

  list_iterator m_position{};
};

}  // namespace Types::Detail
