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

inline void AcceptRecursive(CPointerNode& node, CPointerCounter& visitor) {
  node.Accept(visitor);
  for (CPointerNode* child = node.m_first; child != nullptr; child = child->m_next) {
    AcceptRecursive(*child, visitor);
  }
}

inline std::uint64_t CountAccepts(CPointerNode& root) {
  CPointerCounter visitor;
  AcceptRecursive(root, visitor);
  return visitor.m_count;
}
