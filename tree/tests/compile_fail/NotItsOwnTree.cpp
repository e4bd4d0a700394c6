// SPDX-License-Identifier: MIT
// A class that derives from the tree of another class: the tree could not hand out its
// children and parent as pointers to their class.
#include "tree/GenericTree.h"

struct COther {
  virtual ~COther() = default;
};

struct CNode : Types::CGenericTree<COther> {
  virtual ~CNode() = default;
  COther* Clone() const override { return nullptr; }
};

int main() { CNode node; }
