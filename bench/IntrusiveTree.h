// SPDX-License-Identifier: MIT
#pragma once

// A tree as a Boost.Intrusive user would make one: each node a member hook for the list of
// its siblings and a boost::intrusive::list of its children, which it owns. Only the bench
// includes it, and only where Boost's headers were found (bench/CMakeLists.txt).

#include <boost/intrusive/list.hpp>

#include <cstddef>
#include <memory>

#include "bench/InTurn.h"

// The node is of the pointer tree's make (a virtual destructor, a virtual Clone() of the node
// alone, an int, three classes in turn), so that the two trees differ by their links only.
// The list keeps no size (constant_time_size<false>): the node is then 56 bytes, in a 64-byte
// malloc chunk as the pointer tree's and the library's nodes are; a size would make it 64
// bytes, in an 80-byte chunk. The hook is the default one (safe_link: an unlinked hook is
// cleared, and asserted so in a debug build).
class CIntrusiveNode {
 public:
  boost::intrusive::list_member_hook<> m_hook;  // first: the children's list type names it
  using children =
      boost::intrusive::list<CIntrusiveNode, boost::intrusive::member_hook<CIntrusiveNode, boost::intrusive::list_member_hook<>, &CIntrusiveNode::m_hook>,
                             boost::intrusive::constant_time_size<false>>;

  explicit CIntrusiveNode(int payload) noexcept : m_payload(payload) {}
  CIntrusiveNode(const CIntrusiveNode&) = delete;
  CIntrusiveNode& operator=(const CIntrusiveNode&) = delete;

  // Effects: deletes the subtree, every node after its children, siblings first to last (the
  //   library's order), with constant stack: it goes down the first children to a leaf,
  //   unlinks and deletes it, and goes on from its parent, so no destructor but this one
  //   finds children to delete.
  virtual ~CIntrusiveNode() {
    CIntrusiveNode* node = this;
    for (;;) {
      if (!node->m_children.empty()) {
        node = &node->m_children.front();
        continue;
      }
      if (node == this) {
        return;
      }
      CIntrusiveNode* parent = node->m_parent;
      parent->m_children.pop_front();
      delete node;
      node = parent;
    }
  }

  virtual CIntrusiveNode* Clone() const { return new CIntrusiveNode(m_payload); }

  // Requires: `child` is a root.
  void Append(CIntrusiveNode* child) noexcept {
    child->m_parent = this;
    m_children.push_back(*child);
  }

  const CIntrusiveNode* FirstChild() const noexcept { return m_children.empty() ? nullptr : &m_children.front(); }

  // Requires: the node is not a root.
  const CIntrusiveNode* NextSibling() const noexcept {
    const children& siblings = m_parent->m_children;
    const auto next = ++siblings.iterator_to(*this);
    return next == siblings.end() ? nullptr : &*next;
  }

  children m_children;
  CIntrusiveNode* m_parent = nullptr;
  int m_payload;
};

class CIntrusiveNode1 : public CIntrusiveNode {
 public:
  using CIntrusiveNode::CIntrusiveNode;
  CIntrusiveNode* Clone() const override { return new CIntrusiveNode1(m_payload); }
};

class CIntrusiveNode2 : public CIntrusiveNode {
 public:
  using CIntrusiveNode::CIntrusiveNode;
  CIntrusiveNode* Clone() const override { return new CIntrusiveNode2(m_payload); }
};

inline constexpr auto MakeIntrusiveNode = MakeInTurn<CIntrusiveNode, CIntrusiveNode1, CIntrusiveNode2>;

using CIntrusiveTree = std::unique_ptr<CIntrusiveNode>;

// Effects: a copy of `root`'s subtree, made iteratively in pre-order (each node cloned before
//   its children), owned by the caller.
inline CIntrusiveTree CopyIntrusiveSubtree(const CIntrusiveNode& root) {
  CIntrusiveTree copy(root.Clone());
  const CIntrusiveNode* from = &root;
  CIntrusiveNode* to = copy.get();
  for (;;) {
    if (const CIntrusiveNode* first = from->FirstChild(); first != nullptr) {
      from = first;
    } else {
      while (from != &root && from->NextSibling() == nullptr) {
        from = from->m_parent;
        to = to->m_parent;
      }
      if (from == &root) {
        return copy;
      }
      from = from->NextSibling();
      to = to->m_parent;
    }
    CIntrusiveNode* clone = from->Clone();
    to->Append(clone);
    to = clone;
  }
}
