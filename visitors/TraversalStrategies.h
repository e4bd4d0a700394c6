// SPDX-License-Identifier: MIT
#pragma once

#include "../tree/detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Walk orders for visitors. A concrete visitor derives from a visitor class and from one of
// these, naming itself as TVisitor; the strategy reaches it from its own `this` by a dynamic
// downcast. TNode derives from Types::CGenericTree<TNode> and offers Accept(V&) for a base V
// of TVisitor (Loki::BaseVisitor for Loki's acyclic visitors).
//
// Each strategy is a loop over one of the tree's walks, so none recurses: stack use does
// not depend on the depth of the subtree. A walk stands on the node being visited and reads
// its links only when it steps on, so a visitor may change the tree below the node it visits
// in the ways docs/visitors.md lists (top to bottom, for example, visits children that a visit
// appends to its node).
//
// Each also walks a const subtree, Traverse(const TNode*), when TNode's Accept can be called
// on a const node (Loki's const visitable form, BaseVisitable<R, CatchAll, true>): a
// read-only pass in the same order, with the same downcast at each node. Without a const
// Accept, a const node given to Traverse is a compile error with a message of its own.

#include <type_traits>

#include <typeinfo>

#include "../tree/detail/Check.h"

namespace Types {

// A node class whose Accept takes TVisitor on a const node, so that a strategy can walk a
// const subtree.
template <class TNode, class TVisitor>
concept ConstVisitableNode = requires(const TNode& node, TVisitor& visitor) { node.Accept(visitor); };

namespace Detail {

// Traverse's precondition: a node to walk. A null node stops the program in checking builds
// and is walked as an empty subtree otherwise. The walk is asked of the pointer this returns,
// not of the argument: a compiler that sees a null argument but not this function's test
// would take the call on it for one on null (g++'s -Wnonnull).
template <class TNode>
TNode* Walkable(TNode* node) {
  GENERICTREE_CHECK(node != nullptr, "Traverse", "null node");
  return node;
}

// A const node of class TNode or one derived from it: what a strategy's const pass takes. (A
// template, so that Traverse(nullptr) still means the mutable pass.)
template <class TConst, class TNode>
concept IsConstNodeOf = std::is_const_v<TConst> && std::is_convertible_v<TConst*, const TNode*>;

// The const pass's preconditions: Walkable, and a const Accept.
template <class TNode, class TVisitor>
const TNode* ConstPassWalkable(const TNode* node) {
  static_assert(ConstVisitableNode<TNode, TVisitor>,
                "a traversal strategy walks a const node only when TNode's Accept is const (Loki: "
                "BaseVisitable<R, CatchAll, true> and a const Accept)");
  return Walkable(node);
}

// Hands the concrete visitor behind `strategy` to every node of `walk`.
template <class TVisitor, class TStrategy, class TWalk>
void VisitAll(TStrategy& strategy, TWalk walk) {
  static_assert(std::is_base_of_v<TStrategy, TVisitor>,
                "a traversal strategy's TVisitor must be the concrete visitor class that derives from it");
#if !GENERICTREE_RTTI
  static_assert(sizeof(TVisitor) == 0, "a traversal strategy needs run-time type information: it is built with -fno-rtti");
  static_cast<void>(strategy);
  static_cast<void>(walk);
#else
  for (auto* node : walk) {
    // The object's own class, so never null but for a TVisitor that names another class
    // deriving from the same strategy, or a strategy inherited privately: checked.
    TVisitor* visitor = dynamic_cast<TVisitor*>(&strategy);
#if GENERICTREE_CHECKS
    if (visitor == nullptr) {
      FailForClasses("Traverse",
                     "the strategy cannot reach its TVisitor (one that names another class, or a strategy base that "
                     "is not public): this visitor is a ",
                     typeid(strategy), ", its TVisitor a ", typeid(TVisitor));
    }
#endif
    node->Accept(*visitor);
  }
#endif
}

}  // namespace Detail

// Pre-order: the node, then each child's subtree.
template <class TVisitor, class TNode>
class CVisitorTopToBottom {
 public:
  virtual ~CVisitorTopToBottom() = default;

  // Requires: `node` is not null (Detail::Walkable); for a const node, a const Accept.
  void Traverse(TNode* node) {
    if (TNode* const walkable = Detail::Walkable(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->subtree());
    }
  }
  template <class TConst>
    requires Detail::IsConstNodeOf<TConst, TNode>
  void Traverse(TConst* node) {
    if (const TNode* const walkable = Detail::ConstPassWalkable<TNode, TVisitor>(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->subtree());
    }
  }
};

// Post-order: each child's subtree, then the node.
template <class TVisitor, class TNode>
class CVisitorBottomToTop {
 public:
  virtual ~CVisitorBottomToTop() = default;

  // Requires: `node` is not null (Detail::Walkable); for a const node, a const Accept.
  void Traverse(TNode* node) {
    if (TNode* const walkable = Detail::Walkable(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->postorder_subtree());
    }
  }
  template <class TConst>
    requires Detail::IsConstNodeOf<TConst, TNode>
  void Traverse(TConst* node) {
    if (const TNode* const walkable = Detail::ConstPassWalkable<TNode, TVisitor>(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->postorder_subtree());
    }
  }
};

// In-order for any number of children: the first child's subtree, the node, then the
// subtrees of the other children.
template <class TVisitor, class TNode>
class CVisitorLeftToRight {
 public:
  virtual ~CVisitorLeftToRight() = default;

  // Requires: `node` is not null (Detail::Walkable); for a const node, a const Accept.
  void Traverse(TNode* node) {
    if (TNode* const walkable = Detail::Walkable(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->inorder_subtree());
    }
  }
  template <class TConst>
    requires Detail::IsConstNodeOf<TConst, TNode>
  void Traverse(TConst* node) {
    if (const TNode* const walkable = Detail::ConstPassWalkable<TNode, TVisitor>(node)) {
      Detail::VisitAll<TVisitor>(*this, walkable->inorder_subtree());
    }
  }
};

}  // namespace Types
