#pragma once

#include <list>

namespace Types::Detail {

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
  std::list<T*> m_children;                       // owned, in order
  CTreeLinks* m_parent = nullptr;                 // not owned; null for a root
  typename std::list<T*>::iterator m_position{};  // this node's element in m_parent's list
};

}  // namespace Types::Detail
