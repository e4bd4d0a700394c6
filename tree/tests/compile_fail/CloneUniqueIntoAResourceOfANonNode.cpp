// SPDX-License-Identifier: MIT
// A typed copy, into a named resource (the heap here), of an object that is no tree's node.
#include "tree/CloneUnique.h"

struct CNotANode {
  virtual ~CNotANode() = default;
  CNotANode* Clone() const { return new CNotANode(*this); }
};

int main() {
  const CNotANode object;
  static_cast<void>(Types::CloneUnique(object, nullptr));
}
