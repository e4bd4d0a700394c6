// SPDX-License-Identifier: MIT
// A writer's label must give something the stream can write.
#include <iostream>

#include "tree/Outline.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

struct CNoText {};

int main() {
  CNode node;
  Types::WriteOutline(std::cout, node, [](const CNode&) { return CNoText{}; });
}
