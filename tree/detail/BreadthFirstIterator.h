// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Where a level-order walk stands (in both forms: const pointers), with what it has queued.
template <class T>
struct CBreadthFirstPlace {
  const T* m_current = nullptr;
  bool m_amongSiblings = false;  // false on the walk's root, whose siblings are not walked
  std::vector<const CTreeLinks<T>*> m_pending;  // from m_front on: yielded nodes whose children are still to come
  std::size_t m_front = 0;
  [[no_unique_address]] typename CTreeAlgorithms<T>::CStamp m_currentStamp;  // m_current's serial, in checking builds
};

// Level order over a subtree: the root, then its children, then their children, each level
// left to right. It walks one sibling list at a time and queues the nodes whose children are
// still to come, so it holds at most about one level's worth of nodes; copying it copies that
// queue. The queue is a vector read from a moving front, since an empty vector, unlike a
// deque, allocates nothing: the end and a default iterator cost no memory and cannot throw.
// Two iterators are equal when they stand on the same node (null: past the end).
template <class TValue>
class CBreadthFirstIterator
    : public CIteratorFacade<CBreadthFirstIterator<TValue>, CBreadthFirstIterator<std::remove_const_t<TValue>>,
                             CBreadthFirstPlace<std::remove_const_t<TValue>>, TValue*> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CBreadthFirstIterator, CBreadthFirstIterator<T>, CBreadthFirstPlace<T>, TValue*>;
  using place = CBreadthFirstPlace<T>;
  using place::m_amongSiblings;
  using place::m_current;
  using place::m_front;
  using place::m_pending;
  using place::m_currentStamp;
  friend facade;

 public:
  using facade::facade;

  CBreadthFirstIterator() = default;

  // Effects: the level-order walk of `root`'s subtree, standing on `root`.
  explicit CBreadthFirstIterator(TValue& root) noexcept { ComeTo(&root); }

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator *", "dereferenced at its end");
    return const_cast<TValue*>(m_current);  // a node of the tree the mutable form came from
  }

  // Strong guarantee: when queueing the current node throws std::bad_alloc, the iterator
  // has not moved.
  CBreadthFirstIterator& operator++() {
    GENERICTREE_CHECK(m_current != nullptr, "breadth-first iterator ++", "stepped at its end");
    const CTreeLinks<T>& current = algorithms::Links(*m_current);
    algorithms::CheckStamp(current, m_currentStamp, "breadth-first iterator ++", "the node it stands on was destroyed");
    if (!algorithms::IsLeaf(current)) {
      m_pending.push_back(&current);
    }
    if (m_amongSiblings) {
      if (const T* next = algorithms::NextSibling(*m_current)) {
        ComeTo(next);
        return *this;
      }
    }
    // The next queued node that still has children: one queued earlier may have lost them
    // since.
    m_current = nullptr;
    while (m_current == nullptr && m_front < m_pending.size()) {
      m_current = algorithms::FirstChild(static_cast<const T&>(*m_pending[m_front++]));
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
    ComeTo(m_current);
    return *this;
  }

 private:
  void ComeTo(const T* node) noexcept {
    m_current = node;
    m_currentStamp = algorithms::StampOf(&algorithms::Links(*node));
  }

  bool SamePlace(const CBreadthFirstIterator& other) const noexcept { return m_current == other.m_current; }
};

}  // namespace Types::Detail
