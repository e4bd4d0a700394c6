// SPDX-License-Identifier: MIT
// A const pass over a node class whose Accept cannot be called on a const node.
#include "tree/GenericTree.h"
#include "visitors/TraversalStrategies.h"

struct CVisitor {
  virtual ~CVisitor() = default;
};

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  void Accept(CVisitor&) {}
};

struct CWalker : CVisitor, Types::CVisitorTopToBottom<CWalker, CNode> {};

int main() {
  const CNode root;
  CWalker().Traverse(&root);
}
