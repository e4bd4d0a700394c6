// SPDX-License-Identifier: MIT
// A typed walk matches nodes by dynamic_cast, which a build without run-time type
// information cannot do; the rest of the library works there.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

int main() {
  CNode node;
  for (CNode* each : node.typed_subtree<CNode>()) {
    static_cast<void>(each);
  }
}
