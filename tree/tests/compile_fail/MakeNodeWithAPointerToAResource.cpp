// SPDX-License-Identifier: MIT
// MakeNode takes the resource itself; CloneUnique, which may be given none, takes a pointer.
#include <memory_resource>

#include "tree/Resource.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

int main() {
  std::pmr::monotonic_buffer_resource arena;
  auto node = Types::MakeNode<CNode>(&arena);
}
