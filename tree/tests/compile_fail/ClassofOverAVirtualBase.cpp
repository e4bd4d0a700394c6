// SPDX-License-Identifier: MIT
// A class with classof is reached by a static_cast after its test, which cannot leave a
// virtual base: one that derives from the node class virtually cannot have classof.
#include "tree/Kinds.h"

struct CNode : Types::CGenericTree<CNode> {
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  bool m_isMixed = false;
};

struct CMixed : virtual CNode {
  CMixed() { m_isMixed = true; }
  CNode* Clone() const override { return new CMixed(*this); }
  static bool classof(const CNode* node) { return node->m_isMixed; }
};

int main() {
  CNode node;
  int count = Types::IsA<CMixed>(&node) ? 1 : 0;
  for (CMixed* each : node.typed_subtree<CMixed>()) {
    static_cast<void>(each);
    ++count;
  }
  return count;
}
