// SPDX-License-Identifier: MIT
#pragma once

// The node classes of the resource tests: a node with a label, one aligned to more than a
// plain new-expression gives, one with an allocator of its own, one whose constructor throws;
// a small tree built in a resource, and its shape as text.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <string>

#include "tree/GenericTree.h"
#include "tree/Resource.h"

namespace TestTree {

class CItem : public Types::CGenericTree<CItem> {
 public:
  explicit CItem(int label) : m_label(label) {}
  CItem(const CItem&) = default;
  virtual ~CItem() { ++s_destroyed; }
  CItem* Clone() const override { return new CItem(*this); }
  int m_label;
  static inline int s_destroyed = 0;
};

// Aligned to more than a plain new-expression gives.
class CAligned : public CItem {
 public:
  using CItem::CItem;
  CItem* Clone() const override { return new CAligned(*this); }
  alignas(64) unsigned char m_block[64] = {};
};

// A class with an allocator of its own, which the tree leaves it.
class COwnStorage : public CItem {
 public:
  using CItem::CItem;
  CItem* Clone() const override { return new COwnStorage(*this); }
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* storage) noexcept { ::operator delete(storage); }
};

class CThrows : public CItem {
 public:
  explicit CThrows(int label) : CItem(label) { throw std::runtime_error("constructor failed"); }
};

// 0(1(3 4) 2(5)), every node made in `resource` through the tree: a root, then EmplaceChild.
// A Types::CNodeArena known as one puts its nodes in its pages; one known only as a
// std::pmr::memory_resource, after headers, as any resource.
template <class TResource>
std::unique_ptr<CItem> Build(TResource& resource) {
  std::unique_ptr<CItem> root = Types::MakeNode<CItem>(resource, 0);
  CItem& one = root->EmplaceChild(1);
  CItem& two = root->EmplaceChild<CAligned>(2);
  one.EmplaceChild(3);
  one.EmplaceChild(4);
  two.EmplaceChild(5);
  return root;
}

inline std::string Describe(const CItem& node) {
  std::string text = std::to_string(node.m_label);
  const char* separator = "(";
  for (const CItem* child : node.children()) {
    text += separator;  // apart: a const char* + std::string makes g++ 12 warn at -O3 (-Wrestrict, GCC bug 105329)
    text += Describe(*child);
    separator = " ";
  }
  return node.IsLeaf() ? text : text + ")";
}

}  // namespace TestTree
