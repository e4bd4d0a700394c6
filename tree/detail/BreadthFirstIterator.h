// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "ByValueIterator.h"
#include "Check.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Level order over a subtree: the root, then its children, then their children, each level
// left to right. It walks one sibling list at a time and queues the nodes whose children are
// still to come, so it holds at most about one level's worth of nodes; copying it copies that
// queue. The queue is a vector read from a moving front, since an empty vector, unlike a
// deque, allocates nothing: the end and a default iterator cost no memory and cannot throw.
// Two iterators are equal when they stand on the same node (null: past the end).
template <class TValue>
class CBreadthFirstIterator : public CByValueIterator<TValue*> {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TValue>>;
  using tree = typename algorithms::template tree_of<TValue>;

 public:
  using pointer = TValue*;  // operator-> reaches the node itself

  CBreadthFirstIterator() = default;

  // Effects: the level-order walk of `root`'s subtree, standing on `root`.
  explicit CBreadthFirstIterator(TValue& root) : m_current(&root) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CBreadthFirstIterator(const CBreadthFirstIterator<TOther>& other)  // NOLINT: implicit by design
      : m_current(other.m_current),
        m_amongSiblings(other.m_amongSiblings),
        m_pending(other.m_pending.begin() + static_cast<std::ptrdiff_t>(other.m_front), other.m_pending.end()) {}

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator *", "dereferenced at its end");
    return m_current;
  }
  TValue* operator->() const noexcept { return **this; }

  // Strong guarantee: when queueing the current node throws std::bad_alloc, the iterator
  // has not moved.
  CBreadthFirstIterator& operator++() {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator ++", "stepped at its end");
    tree& current = algorithms::Links(*m_current);
    GENERICTREE_CHECK(!algorithms::WasDestroyed(current), "breadth-first iterator ++",
                      "the node it stands on was destroyed");
    if (!algorithms::IsLeaf(current)) {
      m_pending.push_back(&current);
    }
    if (m_amongSiblings) {
      if (TValue* next = algorithms::NextSibling(*m_current)) {
        m_current = next;
        return *this;
      }
    }
    // The next queued node that still has children: one queued earlier may have lost them
    // since.
    m_current = nullptr;
    while (m_current == nullptr && m_front < m_pending.size()) {
      m_current = algorithms::FirstChild(static_cast<TValue&>(*m_pending[m_front++]));
    }
    if (m_current == nullptr) {
      *this = {};  // the end, which holds no memory
      return *this;
    }
    if (2 * m_front >= m_pending.size()) {  // drop the taken half: O(1) amortised, no allocation
      m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_front));
      m_front = 0;
    }
    m_amongSiblings = true;
    return *this;
  }
  CBreadthFirstIterator operator++(int) {
    CBreadthFirstIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CBreadthFirstIterator& a, const CBreadthFirstIterator& b) noexcept {
    return a.m_current == b.m_current;
  }

 private:
  template <class>
  friend class CBreadthFirstIterator;

  TValue* m_current = nullptr;
  bool m_amongSiblings = false;  // false on the walk's root, whose siblings are not walked
  std::vector<tree*> m_pending;  // from m_front on: yielded nodes whose children are still to come
  std::size_t m_front = 0;
};

}  // namespace Types::Detail
