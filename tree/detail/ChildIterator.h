#pragma once

#include <iterator>
#include <type_traits>

#include "ByValueIterator.h"
#include "Check.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// Shallow iteration over a node's children, in order, both ways. It stands on a child (null:
// past the last) and steps by that child's own links, so it always knows where its list
// ends: a step or a dereference at the end is caught in checking builds, in every build the
// layout is the same, and an iterator to a child that moves to another parent walks its new
// siblings. It also names the parent it walks, refreshed at every step, for stepping back from
// the end. TValue is the node class T (mutable form) or const T (const form); the mutable form
// converts to the const one.
template <class TValue>
class CChildIterator : public CByValueIterator<TValue*, std::bidirectional_iterator_tag> {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TValue>>;
  using tree = typename algorithms::template tree_of<TValue>;

 public:
  using pointer = TValue*;  // operator-> reaches the child itself

  CChildIterator() = default;

  // Effects: the iterator on `child` (null: the end) among the children of `parent`.
  CChildIterator(TValue* child, tree& parent) noexcept : m_child(child), m_parent(&parent) {}

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CChildIterator(const CChildIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_child(other.m_child), m_parent(other.m_parent) {}

  TValue* operator*() const noexcept {
    GENERICTREE_CHECK(m_child != nullptr, "child iterator *", "dereferenced at its end");
    return m_child;
  }
  TValue* operator->() const noexcept { return **this; }

  CChildIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_child != nullptr, "child iterator ++", "stepped at its end");
    m_parent = algorithms::Parent(*m_child);
    m_child = algorithms::NextSibling(*m_child);
    return *this;
  }
  CChildIterator operator++(int) noexcept {
    CChildIterator before = *this;
    ++*this;
    return before;
  }
  CChildIterator& operator--() noexcept {
    if (m_child == nullptr) {
      GENERICTREE_CHECK(m_parent != nullptr && !algorithms::IsLeaf(*m_parent), "child iterator --",
                        "stepped back at the beginning");
      m_child = algorithms::template LastChild<TValue>(static_cast<TValue&>(*m_parent));
    } else {
      m_parent = algorithms::Parent(*m_child);
      m_child = algorithms::PrevSibling(*m_child);
      GENERICTREE_CHECK(m_child != nullptr, "child iterator --", "stepped back at the beginning");
    }
    return *this;
  }
  CChildIterator operator--(int) noexcept {
    CChildIterator before = *this;
    --*this;
    return before;
  }

  friend bool operator==(const CChildIterator& a, const CChildIterator& b) noexcept {
    return a.m_child == b.m_child;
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
  template <class>
  friend class CChildIterator;

  TValue* m_child = nullptr;
  tree* m_parent = nullptr;
};

}  // namespace Types::Detail
