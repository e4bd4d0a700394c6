// SPDX-License-Identifier: MIT
// A typed walk over something that is not a class: no node can be one.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

int main() {
  CNode node;
  for (auto* n : node.typed_subtree<int>()) {
    static_cast<void>(n);
  }
}
