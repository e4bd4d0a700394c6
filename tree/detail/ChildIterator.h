// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Where a child iterator stands (in both forms: const pointers).
template <class T>
struct CChildPlace {
  const T* m_child = nullptr;
  const T* m_next = nullptr;              // the child after m_child when the iterator came to it
  const CTreeLinks<T>* m_parent = nullptr;  // whose children it walks
  // Their serials, in checking builds.
  [[no_unique_address]] typename CTreeAlgorithms<T>::CStamp m_childStamp;
  [[no_unique_address]] typename CTreeAlgorithms<T>::CStamp m_nextStamp;
};

// Shallow iteration over a node's children, in order, both ways. It stands on a child (null:
// past the last) among the children of one parent, the list it walks, and steps by that
// child's own links, so it always knows where its list ends: a step or a dereference at the
// end is caught in checking builds, and in every build the layout is the same. When it comes
// to a child it also notes the child after it, so that a loop whose body detaches the child
// or moves it elsewhere goes on with the child that followed it, as long as that one is still
// in the list (checked); a child still in the list is stepped from afresh, so a child inserted
// after it is met. TValue is the node class T (mutable form) or const T (const form); the
// mutable form converts to the const one.
template <class TValue>
class CChildIterator : public CIteratorFacade<CChildIterator<TValue>, CChildIterator<std::remove_const_t<TValue>>,
                                              CChildPlace<std::remove_const_t<TValue>>, TValue*,
                                              std::bidirectional_iterator_tag> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using tree = typename algorithms::template tree_of<TValue>;
  using facade = CIteratorFacade<CChildIterator, CChildIterator<T>, CChildPlace<T>, TValue*, std::bidirectional_iterator_tag>;
  using place = CChildPlace<T>;
  using place::m_child;
  using place::m_next;
  using place::m_parent;
  using place::m_childStamp;
  using place::m_nextStamp;
  friend facade;

 public:
  using facade::facade;

  CChildIterator() = default;

  // Effects: the iterator on `child` (null: the end) among the children of `parent`.
  CChildIterator(TValue* child, tree& parent) noexcept {
    m_parent = &parent;
    ComeTo(child);
  }

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_child != nullptr, "child iterator *", "dereferenced at its end");
    return const_cast<TValue*>(m_child);  // a child of the node the mutable form came from
  }

  CChildIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_child != nullptr, "child iterator ++", "stepped at its end");
    algorithms::CheckStamp(algorithms::Links(*m_child), m_childStamp, "child iterator ++",
                           "the child it stands on was destroyed (erase with it = EraseChild(it))");
    if (algorithms::IsChildOf(*m_child, *m_parent)) {
      ComeTo(algorithms::NextSibling(*m_child));
      return *this;
    }
    // The child has left the list: the one noted after it is where the list goes on, if it is
    // still there. Once it has gone too, nothing says where the list goes on.
    if (m_next != nullptr) {
      algorithms::CheckStamp(algorithms::Links(*m_next), m_nextStamp, "child iterator ++",
                             "the child after the one it stood on was destroyed, and that one has left the list");
    }
    GENERICTREE_CHECK(m_next == nullptr || algorithms::IsChildOf(*m_next, *m_parent), "child iterator ++",
                      "the child after the one it stood on has left the list too (moved or wrapped with it? "
                      "step past a range before moving it)");
    ComeTo(m_next);
    return *this;
  }
  CChildIterator& operator--() noexcept {
    if (m_child == nullptr) {
      GENERICTREE_CHECK(m_parent != nullptr && !algorithms::IsLeaf(*m_parent), "child iterator --",
                        "stepped back at the beginning");
      ComeTo(algorithms::LastChild(static_cast<const T&>(*m_parent)));
    } else {
      algorithms::CheckStamp(algorithms::Links(*m_child), m_childStamp, "child iterator --",
                             "the child it stands on was destroyed");
      GENERICTREE_CHECK(algorithms::IsChildOf(*m_child, *m_parent), "child iterator --",
                        "the child it stands on has left the list");
      GENERICTREE_CHECK(algorithms::PrevSibling(*m_child) != nullptr, "child iterator --",
                        "stepped back at the beginning");
      ComeTo(algorithms::PrevSibling(*m_child));
    }
    return *this;
  }

  // True when the iterator is a position among `parent`'s children: on one of them, or at
  // the end of that list (not the end of another's).
  friend bool IsPositionIn(const CChildIterator& it, const tree& parent) noexcept {
    return it.m_child == nullptr ? it.m_parent == &parent : algorithms::IsChildOf(*it.m_child, parent);
  }

  // The child before which the container inserts or moves a node into `parent`; null for the
  // end, which is then `parent`'s own, so that an end iterator of another node cannot name
  // another list. The child is `parent`'s, which the caller may change, so its links may be
  // changed too, even through a const iterator.
  // Requires: IsPositionIn(it, parent).
  friend typename algorithms::tree* ListPosition(const CChildIterator& it, typename algorithms::tree&) noexcept {
    return it.m_child == nullptr ? nullptr
                                 : &const_cast<typename algorithms::tree&>(algorithms::Links(*it.m_child));
  }

  // A child list has a real end, so the walk never runs past the tree.
  friend constexpr bool IsPastTree(const CChildIterator&) noexcept { return false; }

 private:
  bool SamePlace(const CChildIterator& other) const noexcept { return m_child == other.m_child; }

  void ComeTo(const T* child) noexcept {
    m_child = child;
    m_next = child != nullptr ? algorithms::NextSibling(*child) : nullptr;
    m_childStamp = algorithms::StampOf(child != nullptr ? &algorithms::Links(*child) : nullptr);
    m_nextStamp = algorithms::StampOf(m_next != nullptr ? &algorithms::Links(*m_next) : nullptr);
  }
};

}  // namespace Types::Detail
