#pragma once

#include <cstddef>
#include <list>
#include <type_traits>
#include <vector>

#include "tree/detail/ByValueIterator.h"
#include "tree/detail/Check.h"
#include "tree/detail/TreeAlgorithms.h"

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
  CBreadthFirstIterator() = default;

  // Effects: the level-order walk of `root`'s subtree, standing on `root`.
  explicit CBreadthFirstIterator(TValue& root) : m_current(&root) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CBreadthFirstIterator(const CBreadthFirstIterator<TOther>& other)  // NOLINT: implicit by design
      : m_current(other.m_current),
        m_parent(other.m_parent),
        m_position(other.m_position),
        m_pending(other.m_pending.begin() + static_cast<std::ptrdiff_t>(other.m_front), other.m_pending.end()) {}

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator *", "dereferenced at its end");
    return m_current;
  }

  // Strong guarantee: when queueing the current node throws std::bad_alloc, the iterator
  // has not moved.
  CBreadthFirstIterator& operator++() {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator ++", "stepped at its end");
    tree& current = algorithms::Links(*m_current);
    if (!algorithms::Children(current).empty()) {
      m_pending.push_back(&current);
    }
    if (m_parent != nullptr && ++m_position != algorithms::Children(*m_parent).end()) {
      m_current = *m_position;
      return *this;
    }
    if (m_front == m_pending.size()) {
      *this = {};
      return *this;
    }
    m_parent = m_pending[m_front++];
    if (2 * m_front >= m_pending.size()) {  // drop the taken half: O(1) amortised, no allocation
      m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_front));
      m_front = 0;
    }
    m_position = algorithms::Children(*m_parent).begin();
    m_current = *m_position;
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
  tree* m_parent = nullptr;  // whose children are being walked; null while on the root
  typename algorithms::list::const_iterator m_position{};
  std::vector<tree*> m_pending;  // from m_front on: yielded nodes whose children are still to come
  std::size_t m_front = 0;
};

}  // namespace Types::Detail
