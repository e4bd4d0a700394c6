// SPDX-License-Identifier: MIT
// Building a child of a class that is not the node class nor derived from it.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

struct CUnrelated {
  virtual ~CUnrelated() = default;
};

int main() {
  CNode node;
  node.EmplaceChild<CUnrelated>();
}
