// SPDX-License-Identifier: MIT
// A typed copy of an object that is no tree's node: it has no Clone() of the tree's.
#include "tree/CloneUnique.h"

struct CNotANode {
  virtual ~CNotANode() = default;
  CNotANode* Clone() const { return new CNotANode(*this); }
};

int main() {
  const CNotANode object;
  static_cast<void>(Types::CloneUnique(object));
}
