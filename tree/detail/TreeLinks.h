#pragma once

#include <list>

#include "tree/detail/InNodeAllocator.h"

namespace Types::Detail {

// A node's children, in order. Each child's element lives in the child (InNodeAllocator.h).
template <class T>
using CChildList = std::list<T*, CInNodeAllocator<T*>>;

template <class T>
struct CTreeAlgorithms;

// The links a node carries. Kept out of the polymorphic CGenericTree<T> so that only this
// plain base needs a friend, the algorithms that read and rewrite links.
// Invariant: for every child c in m_children, c's m_parent is this and c's m_position names
// c's element here. A root has a null m_parent and a singular m_position.
template <class T>
class CTreeLinks {
  friend struct CTreeAlgorithms<T>;

 protected:
  CTreeLinks() noexcept = default;
  CTreeLinks(const CTreeLinks&) = delete;  // links are never copied, only rebuilt
  CTreeLinks& operator=(const CTreeLinks&) = delete;
  ~CTreeLinks() = default;

 private:
  // A walk reads a node's element (to learn the node) and then its list of children: side
  // by side, they share a cache line.
  CElementSlot m_element;                          // this node's element in m_parent's list
  CChildList<T> m_children;                        // owned, in order
  CTreeLinks* m_parent = nullptr;                  // not owned; null for a root
  typename CChildList<T>::iterator m_position{};  // m_element, as a position in that list
};

}  // namespace Types::Detail
