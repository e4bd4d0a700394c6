// SPDX-License-Identifier: MIT
// A typed walk over a class that is not the node class nor derived from it (a cross-cast to
// an interface is not a typed walk: filter subtree() instead).
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

struct CUnrelated {
  virtual ~CUnrelated() = default;
};

int main() {
  const CNode node;
  return node.typed_begin<CUnrelated>() == node.typed_end<CUnrelated>() ? 0 : 1;
}
