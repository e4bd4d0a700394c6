// SPDX-License-Identifier: MIT
// Without run-time type information, a kind test of a class without classof cannot be made.
#include "tree/Kinds.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

struct CLeaf : CNode {
  CNode* Clone() const override { return new CLeaf(*this); }
};

int main() {
  const CNode node;
  return Types::DynCast<CLeaf>(&node) == nullptr ? 0 : 1;
}
