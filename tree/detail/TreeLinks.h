// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "Check.h"

namespace Types::Detail {

template <class T>
struct CTreeAlgorithms;

// The links a node carries: where it stands among its siblings and where its own children
// are, all inside the node, so that linking a node allocates nothing and a walk reads nodes
// only. Kept out of the polymorphic CGenericTree<T> so that only this plain base needs a
// friend, the algorithms that read and rewrite links.
// Invariant: a node's children run from m_firstChild to m_lastChild by m_nextSibling and back
//   by m_prevSibling (null past either end); each names the node as its m_parent; there are
//   m_childCount of them. A root has a null m_parent and null sibling links, but for the
//   finished clones of a copy in progress, which the copy alone can reach (TreeCopy.h).
template <class T>
class CTreeLinks {
  friend struct CTreeAlgorithms<T>;

 protected:
  CTreeLinks() noexcept = default;
  CTreeLinks(const CTreeLinks&) = delete;  // links are never copied, only rebuilt
  CTreeLinks& operator=(const CTreeLinks&) = delete;
  ~CTreeLinks() = default;

 private:
  // A walk's step reads the first three: down, across, and up.
  CTreeLinks* m_firstChild = nullptr;
  CTreeLinks* m_nextSibling = nullptr;
  CTreeLinks* m_parent = nullptr;  // not owned; null for a root
  CTreeLinks* m_prevSibling = nullptr;
  CTreeLinks* m_lastChild = nullptr;
  // The child count in the low 30 bits, and in the top two where the node's storage is
  // (NodeStorage.h). 32 bits, so that a node class's own first member of 4 bytes or less
  // fills the padding after them: links, count and an int take 48 bytes on a 64-bit machine.
  std::uint32_t m_childCount = 0;
#if GENERICTREE_CHECKS
  // In checking builds only, the node's serial: a number that no node made before it on this
  // thread had, so that an iterator whose node was destroyed knows it even when a new node
  // has taken its place (CTreeAlgorithms::CheckStandsWhereItStood). It takes the padding, so
  // a node with an int is 8 bytes larger in these builds.
  std::uint32_t m_serial = 0;
#endif
};

}  // namespace Types::Detail
