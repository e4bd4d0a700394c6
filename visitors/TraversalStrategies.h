#pragma once

// Walk orders for visitors. A concrete visitor derives from a visitor class and from one of
// these, naming itself as TVisitor; the strategy reaches it from its own `this` by a dynamic
// downcast. TNode derives from Types::CGenericTree<TNode> and offers Accept(V&) for a base V
// of TVisitor (Loki::BaseVisitor for Loki's acyclic visitors).
//
// The walks recurse: the depth of recursion is the depth of the subtree.

#include <cassert>

namespace Types {

namespace Detail {

// Traverse's precondition: a node to walk. A null node fails the assert in debug builds and
// is walked as an empty subtree otherwise.
template <class TNode>
bool IsWalkable(const TNode* node) {
  assert(node != nullptr && "Traverse: null node");
  return node != nullptr;
}

// Hands the concrete visitor behind `strategy` to one node.
template <class TVisitor, class TStrategy, class TNode>
void VisitNode(TStrategy& strategy, TNode& node) {
  TVisitor* visitor = dynamic_cast<TVisitor*>(&strategy);  // the object's own class: never null
  node.Accept(*visitor);
}

}  // namespace Detail

// Pre-order: the node, then each child's subtree.
template <class TVisitor, class TNode>
class CVisitorTopToBottom {
 public:
  virtual ~CVisitorTopToBottom() = default;

  // Requires: `node` is not null (Detail::IsWalkable).
  void Traverse(TNode* node) {
    if (!Detail::IsWalkable(node)) {
      return;
    }
    Detail::VisitNode<TVisitor>(*this, *node);
    for (TNode* child : *node) {
      Traverse(child);
    }
  }
};

// Post-order: each child's subtree, then the node.
template <class TVisitor, class TNode>
class CVisitorBottomToTop {
 public:
  virtual ~CVisitorBottomToTop() = default;

  // Requires: `node` is not null (Detail::IsWalkable).
  void Traverse(TNode* node) {
    if (!Detail::IsWalkable(node)) {
      return;
    }
    for (TNode* child : *node) {
      Traverse(child);
    }
    Detail::VisitNode<TVisitor>(*this, *node);
  }
};

// In-order for any number of children: the first child's subtree, the node, then the
// subtrees of the other children.
template <class TVisitor, class TNode>
class CVisitorLeftToRight {
 public:
  virtual ~CVisitorLeftToRight() = default;

  // Requires: `node` is not null (Detail::IsWalkable).
  void Traverse(TNode* node) {
    if (!Detail::IsWalkable(node)) {
      return;
    }
    auto child = node->begin();
    const auto last = node->end();
    if (child != last) {
      Traverse(*child++);
    }
    Detail::VisitNode<TVisitor>(*this, *node);
    for (; child != last; ++child) {
      Traverse(*child);
    }
  }
};

}  // namespace Types
