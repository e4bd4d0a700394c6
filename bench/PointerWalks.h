// SPDX-License-Identifier: MIT
#pragma once

// The pointer tree's walks. Each adds up the payloads, so that it reads every node it passes.

#include <loki/Visitor.h>

#include <cstdint>

#include "bench/PointerTree.h"

inline std::uint64_t SumPreorderRecursive(const CPointerNode& node) {
  std::uint64_t sum = static_cast<std::uint64_t>(node.m_payload);
  for (const CPointerNode* child = node.m_first; child != nullptr; child = child->m_next) {
    sum += SumPreorderRecursive(*child);
  }
  return sum;
}

// Climbs by the parent links instead of keeping a stack, as the library's deep walk does.
inline std::uint64_t SumPreorderIterative(const CPointerNode& root) {
  std::uint64_t sum = 0;
  const CPointerNode* node = &root;
  while (node != nullptr) {
    sum += static_cast<std::uint64_t>(node->m_payload);
    if (node->m_first != nullptr) {
      node = node->m_first;
      continue;
    }
    while (node != &root && node->m_next == nullptr) {
      node = node->m_parent;
    }
    node = node == &root ? nullptr : node->m_next;
  }
  return sum;
}

inline const CPointerNode* DeepestFirst(const CPointerNode* node) {
  while (node->m_first != nullptr) {
    node = node->m_first;
  }
  return node;
}

// Each node after its children, siblings first to last; stack-free.
inline std::uint64_t SumPostorder(const CPointerNode& root) {
  std::uint64_t sum = 0;
  const CPointerNode* node = DeepestFirst(&root);
  for (;;) {
    sum += static_cast<std::uint64_t>(node->m_payload);
    if (node == &root) {
      return sum;
    }
    node = node->m_next != nullptr ? DeepestFirst(node->m_next) : node->m_parent;
  }
}

// Hands a counting visitor to every node, recursively in pre-order: the floor of the
// strategies, with the same Loki dispatch and no walk of the library's.
class CPointerCounter : public Loki::BaseVisitor, public Loki::Visitor<CPointerNode, void> {
 public:
  void Visit(CPointerNode&) override { ++m_count; }
  std::uint64_t m_count = 0;
};

// The same, with a visitor of as many bases as the demo's counting visitor (Loki's base, a
// Visitor<> for each of three node classes, and a polymorphic base where the demo's has its
// strategy): Loki's dynamic_cast in Accept searches the visitor's class hierarchy, so its
// cost grows with the bases.
class CPointerStrategyStandIn {
 public:
  virtual ~CPointerStrategyStandIn() = default;
};

class CPointerWideCounter : public Loki::BaseVisitor,
                            public Loki::Visitor<CPointerNode, void>,
                            public Loki::Visitor<CPointerNode1, void>,
                            public Loki::Visitor<CPointerNode2, void>,
                            public CPointerStrategyStandIn {
 public:
  void Visit(CPointerNode&) override { ++m_count; }
  void Visit(CPointerNode1&) override { ++m_count; }
  void Visit(CPointerNode2&) override { ++m_count; }
  std::uint64_t m_count = 0;
};

template <class TVisitor>
void AcceptRecursive(CPointerNode& node, TVisitor& visitor) {
  node.Accept(visitor);
  for (CPointerNode* child = node.m_first; child != nullptr; child = child->m_next) {
    AcceptRecursive(*child, visitor);
  }
}

template <class TVisitor>
std::uint64_t CountAccepts(CPointerNode& root) {
  TVisitor visitor;
  AcceptRecursive(root, visitor);
  return visitor.m_count;
}
