// SPDX-License-Identifier: MIT
#include "demo/DemoTree.h"

namespace {

// Creates a node of class TNode and appends it to `parent` at once.
template <class TNode>
CNodeBase* Append(CNodeBase& parent) {
  std::unique_ptr<CNodeBase> node(new TNode);
  CNodeBase* added = node.get();
  parent.AddChild(std::move(node));
  return added;
}

}  // namespace

CDemoTree BuildDemoTree() {
  CDemoTree tree;
  tree.m_head.reset(new CNodeBase);
  CNodeBase& head = *tree.m_head;
  tree.m_child1 = Append<CNodeDerived1>(head);
  tree.m_child2 = Append<CNodeDerived2>(head);
  Append<CNodeDerived1>(*tree.m_child1);
  Append<CNodeDerived2>(*tree.m_child1);
  Append<CNodeDerived2>(*tree.m_child2);
  Append<CNodeDerived1>(*tree.m_child2);
  Append<CNodeBase>(*tree.m_child2);
  Append<CNodeDerived1>(head);
  Append<CNodeDerived1>(head);
  return tree;
}
