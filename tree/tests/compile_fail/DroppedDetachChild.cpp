// SPDX-License-Identifier: MIT
// Dropping what DetachChild returns frees the child there and then, so that the next line
// hands another node a freed one: the result must be used.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

int main() {
  CNode from;
  CNode to;
  from.AddChild(new CNode);
  CNode* child = from.GetFirstChild();
  from.DetachChild(child);
  to.AddChild(child);
}
