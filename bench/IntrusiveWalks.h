// SPDX-License-Identifier: MIT
#pragma once

// The Boost.Intrusive tree's walks, the pointer tree's (PointerWalks.h) step for step: each
// adds up the payloads, climbs by the parent links and keeps no stack.

#include <cstdint>

#include "bench/IntrusiveTree.h"

inline std::uint64_t SumIntrusivePreorder(const CIntrusiveNode& root) {
  std::uint64_t sum = 0;
  const CIntrusiveNode* node = &root;
  while (node != nullptr) {
    sum += static_cast<std::uint64_t>(node->m_payload);
    if (const CIntrusiveNode* first = node->FirstChild(); first != nullptr) {
      node = first;
      continue;
    }
    while (node != &root && node->NextSibling() == nullptr) {
      node = node->m_parent;
    }
    node = node == &root ? nullptr : node->NextSibling();
  }
  return sum;
}

inline const CIntrusiveNode* DeepestFirst(const CIntrusiveNode* node) {
  for (const CIntrusiveNode* first = node->FirstChild(); first != nullptr; first = node->FirstChild()) {
    node = first;
  }
  return node;
}

// Each node after its children, siblings first to last.
inline std::uint64_t SumIntrusivePostorder(const CIntrusiveNode& root) {
  std::uint64_t sum = 0;
  const CIntrusiveNode* node = DeepestFirst(&root);
  for (;;) {
    sum += static_cast<std::uint64_t>(node->m_payload);
    if (node == &root) {
      return sum;
    }
    const CIntrusiveNode* next = node->NextSibling();
    node = next != nullptr ? DeepestFirst(next) : node->m_parent;
  }
}
