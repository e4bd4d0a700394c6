// SPDX-License-Identifier: MIT
// A typed walk matches the nodes of a class without classof by dynamic_cast, which a build
// without run-time type information cannot do; the rest of the library works there.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

struct CLeaf : CNode {
  CNode* Clone() const override { return new CLeaf(*this); }
};

int main() {
  CNode node;
  for (CLeaf* each : node.typed_subtree<CLeaf>()) {
    static_cast<void>(each);
  }
}
