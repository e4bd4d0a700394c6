// SPDX-License-Identifier: MIT
// A node class with an operator new of its own hides the tree's, which puts a node in a
// memory resource and takes it back there: it cannot be made in one.
#include <cstddef>
#include <memory_resource>
#include <new>

#include "tree/Resource.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* storage) noexcept { ::operator delete(storage); }
};

int main() {
  std::pmr::monotonic_buffer_resource arena;
  auto node = Types::MakeNode<CNode>(arena);
}
