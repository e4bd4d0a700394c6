// SPDX-License-Identifier: MIT
// A concrete visitor whose strategy names another class as TVisitor: the strategy's downcast
// of itself to that class would yield null.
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

struct COther : CVisitor {};
struct CWalker : CVisitor, Types::CVisitorTopToBottom<COther, CNode> {};

int main() {
  CNode root;
  CWalker().Traverse(&root);
}
