// SPDX-License-Identifier: MIT
// A node class without a virtual destructor: its children would be deleted through T*.
#include "tree/GenericTree.h"

struct CNode : Types::CGenericTree<CNode> {
  CNode* Clone() const override { return new CNode(*this); }
};

int main() { CNode node; }
