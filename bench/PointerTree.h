// SPDX-License-Identifier: MIT
#pragma once

// The floor that the library is measured against: a tree of polymorphic nodes joined by raw
// pointers, one allocation per node and no container in between.

#include <loki/Visitor.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/InTurn.h"
#include "bench/Shapes.h"

// It accepts Loki's visitors as the demo's nodes do, so that a visit of the whole tree can be
// the floor of the traversal strategies, paying the same dispatch.
class CPointerNode : public Loki::BaseVisitable<> {
 public:
  explicit CPointerNode(int payload) noexcept : m_payload(payload) {}
  CPointerNode(const CPointerNode&) = delete;
  CPointerNode& operator=(const CPointerNode&) = delete;
  ~CPointerNode() override = default;

  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }

  // The node alone, unlinked: a subtree is copied by CopySubtree, so that no copy recurses.
  virtual CPointerNode* Clone() const { return new CPointerNode(m_payload); }
  // The same, in `storage` (sizeof(CPointerNode) bytes, which every class here takes).
  virtual CPointerNode* CloneAt(void* storage) const { return ::new (storage) CPointerNode(m_payload); }

  // Requires: `child` is a root.
  void Append(CPointerNode* child) noexcept {
    child->m_parent = this;
    child->m_previous = m_last;
    (m_last != nullptr ? m_last->m_next : m_first) = child;
    m_last = child;
  }

  CPointerNode* m_parent = nullptr;
  CPointerNode* m_first = nullptr;
  CPointerNode* m_last = nullptr;
  CPointerNode* m_next = nullptr;
  CPointerNode* m_previous = nullptr;
  int m_payload;
};

// Two more classes, so that the pointer tree mixes three as the library's nodes do: deleting
// and copying nodes of mixed classes costs the indirect calls' mispredictions, to both trees.
class CPointerNode1 : public CPointerNode {
 public:
  using CPointerNode::CPointerNode;
  CPointerNode* Clone() const override { return new CPointerNode1(m_payload); }
  CPointerNode* CloneAt(void* storage) const override { return ::new (storage) CPointerNode1(m_payload); }
};

class CPointerNode2 : public CPointerNode {
 public:
  using CPointerNode::CPointerNode;
  CPointerNode* Clone() const override { return new CPointerNode2(m_payload); }
  CPointerNode* CloneAt(void* storage) const override { return ::new (storage) CPointerNode2(m_payload); }
};

static_assert(sizeof(CPointerNode1) == sizeof(CPointerNode) && sizeof(CPointerNode2) == sizeof(CPointerNode));

inline constexpr auto MakePointerNode = MakeInTurn<CPointerNode, CPointerNode1, CPointerNode2>;

// Requires: `root` is a root (or null).
// Effects: deletes `root` and its subtree, every node after its children, siblings first to
//   last (the library's order), with constant stack and no allocation.
inline void DestroySubtree(CPointerNode* root) noexcept {
  CPointerNode* node = root;
  while (node != nullptr) {
    if (node->m_first != nullptr) {
      node = node->m_first;
      continue;
    }
    CPointerNode* parent = node->m_parent;
    CPointerNode* next = node->m_next;
    const bool done = node == root;
    delete node;
    if (done) {
      return;
    }
    if (next == nullptr) {
      parent->m_first = parent->m_last = nullptr;  // its children are gone: a leaf now
    }
    node = next != nullptr ? next : parent;
  }
}

struct CDestroySubtree {
  void operator()(CPointerNode* root) const noexcept { DestroySubtree(root); }
};
using CPointerTree = std::unique_ptr<CPointerNode, CDestroySubtree>;

inline CPointerNode* ClonePointerNode(const CPointerNode& node) { return node.Clone(); }

// Effects: a copy of `root`'s subtree, made iteratively in pre-order (each node cloned by
//   kClone before its children), owned by the caller.
template <CPointerNode* (*kClone)(const CPointerNode&) = ClonePointerNode, class TTree = CPointerTree>
TTree CopySubtree(const CPointerNode& root) {
  TTree copy(kClone(root));
  const CPointerNode* from = &root;
  CPointerNode* to = copy.get();
  for (;;) {
    if (from->m_first != nullptr) {
      from = from->m_first;
    } else {
      while (from != &root && from->m_next == nullptr) {
        from = from->m_parent;
        to = to->m_parent;
      }
      if (from == &root) {
        return copy;
      }
      from = from->m_next;
      to = to->m_parent;
    }
    CPointerNode* clone = kClone(*from);
    to->Append(clone);
    to = clone;
  }
}

// The pointer tree as a contender of the bench, its nodes made by kMake and its trees held
// by TTree, built by the same appends as the library's.
template <CPointerNode* (*kMake)(std::size_t), class TTree = CPointerTree>
struct CPointerOf {
  using node = CPointerNode;
  using tree = TTree;

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(parents, scratch, kMake, [](CPointerNode& parent, CPointerNode* child) { parent.Append(child); }));
  }
};
