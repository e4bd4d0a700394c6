// SPDX-License-Identifier: MIT
// The strategies' const pass: a const subtree walked by a visitor of const nodes, for node
// classes on Loki's const visitable form, in the same orders as the mutable pass.

#include <gtest/gtest.h>

#include <loki/Visitor.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "visitors/TraversalStrategies.h"

namespace {

// Nodes that accept visitors on const nodes only.
class CConstNode : public Loki::BaseVisitable<void, Loki::DefaultCatchAll, true>, public Types::CGenericTree<CConstNode> {
 public:
  explicit CConstNode(int label) : m_label(label) {}
  void Accept(Loki::BaseVisitor& guest) const override { AcceptImpl(*this, guest); }
  CConstNode* Clone() const override { return new CConstNode(*this); }
  int m_label;
};

class CConstLeaf : public CConstNode {
 public:
  using CConstNode::CConstNode;
  void Accept(Loki::BaseVisitor& guest) const override { AcceptImpl(*this, guest); }
  CConstNode* Clone() const override { return new CConstLeaf(*this); }
};

// Records the labels it visits, a CConstLeaf's negated, in TStrategy's order, by const Visits.
template <template <class, class> class TStrategy>
class CConstRecorder : public Loki::BaseVisitor,
                       public Loki::Visitor<CConstNode, void, true>,
                       public Loki::Visitor<CConstLeaf, void, true>,
                       public TStrategy<CConstRecorder<TStrategy>, CConstNode> {
 public:
  void Visit(const CConstNode& node) override { m_visited.push_back(node.m_label); }
  void Visit(const CConstLeaf& leaf) override { m_visited.push_back(-leaf.m_label); }
  std::vector<int> m_visited;
};

// A tree whose node i has parent parents[i] (-1: the root, node 0); leaves[i] tells the class.
std::unique_ptr<CConstNode> Build(const std::vector<int>& parents, const std::string& leaves) {
  std::vector<CConstNode*> nodes;
  std::unique_ptr<CConstNode> root;
  for (std::size_t i = 0; i < parents.size(); ++i) {
    const int label = static_cast<int>(i);
    std::unique_ptr<CConstNode> node =
        leaves[i] == 'l' ? std::make_unique<CConstLeaf>(label) : std::make_unique<CConstNode>(label);
    nodes.push_back(node.get());
    if (parents[i] < 0) {
      root = std::move(node);
    } else {
      nodes[static_cast<std::size_t>(parents[i])]->AddChild(std::move(node));
    }
  }
  return root;
}

template <template <class, class> class TStrategy, class TNodePointer>
std::vector<int> Order(TNodePointer node) {
  CConstRecorder<TStrategy> recorder;
  recorder.Traverse(node);
  return recorder.m_visited;
}

}  // namespace

TEST(ConstTraverse, EachStrategyWalksAConstSubtreeInItsOrder) {
  const struct {
    const char* name;
    std::vector<int> parents;
    std::string leaves;
    std::vector<int> topToBottom, bottomToTop, leftToRight;
  } cases[] = {
      {"leaf", {-1}, "l", {-0}, {-0}, {-0}},
      {"one child", {-1, 0}, "nl", {0, -1}, {-1, 0}, {-1, 0}},
      {"three leaves", {-1, 0, 0, 0}, "nlll", {0, -1, -2, -3}, {-1, -2, -3, 0}, {-1, 0, -2, -3}},
      {"demo tree",
       {-1, 0, 0, 1, 1, 2, 2, 2, 0, 0},
       "nnnlllllll",
       {0, 1, -3, -4, 2, -5, -6, -7, -8, -9},
       {-3, -4, 1, -5, -6, -7, 2, -8, -9, 0},
       {-3, 1, -4, 0, -5, 2, -6, -7, -8, -9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CConstNode> tree = Build(c.parents, c.leaves);
    const CConstNode* root = tree.get();
    EXPECT_EQ(Order<Types::CVisitorTopToBottom>(root), c.topToBottom);
    EXPECT_EQ(Order<Types::CVisitorBottomToTop>(root), c.bottomToTop);
    EXPECT_EQ(Order<Types::CVisitorLeftToRight>(root), c.leftToRight);
    // The mutable pass over the same nodes calls the same const Accept, in the same orders.
    EXPECT_EQ(Order<Types::CVisitorTopToBottom>(tree.get()), c.topToBottom);
    EXPECT_EQ(Order<Types::CVisitorLeftToRight>(tree.get()), c.leftToRight);
  }
  // A const node of a derived class is walked as the node class.
  const std::unique_ptr<CConstNode> tree = Build({-1, 0, 1, 1}, "nnll");
  const CConstNode* middle = tree->GetFirstChild();
  EXPECT_EQ(Order<Types::CVisitorBottomToTop>(middle), (std::vector<int>{-2, -3, 1}));
  const CConstLeaf leaf(7);
  EXPECT_EQ(Order<Types::CVisitorTopToBottom>(&leaf), (std::vector<int>{-7}));
}

namespace {

// A node class with both forms of Accept: each pass must call its own.
struct CVisitedVisitor : Loki::BaseVisitor {
  virtual ~CVisitedVisitor() = default;
  std::string m_calls;
};

class CBothNode : public Types::CGenericTree<CBothNode> {
 public:
  virtual ~CBothNode() = default;
  CBothNode* Clone() const override { return new CBothNode(*this); }
  void Accept(CVisitedVisitor& visitor) { visitor.m_calls += 'm'; }
  void Accept(CVisitedVisitor& visitor) const { visitor.m_calls += 'c'; }
};

class CBothWalker : public CVisitedVisitor, public Types::CVisitorTopToBottom<CBothWalker, CBothNode> {};

class CBothDerived : public CBothNode {
 public:
  CBothNode* Clone() const override { return new CBothDerived(*this); }
};

}  // namespace

TEST(ConstTraverse, TheConstPassCallsTheConstAcceptAndTheMutablePassTheOther) {
  CBothNode root;
  root.AddChild(new CBothNode);
  CBothWalker walker;
  walker.Traverse(&root);
  walker.Traverse(&std::as_const(root));
  EXPECT_EQ(walker.m_calls, "mmcc");
  // A mutable pointer to a derived class takes the mutable pass, though the const pass's
  // template would take it without a conversion.
  CBothDerived derived;
  derived.AddChild(new CBothNode);
  walker.m_calls.clear();
  walker.Traverse(&derived);
  walker.Traverse(&std::as_const(derived));
  EXPECT_EQ(walker.m_calls, "mmcc");
}

TEST(ConstTraverseDeathTest, NullConstNodeIsAPreconditionViolation) {
#if GENERICTREE_CHECKS
  EXPECT_DEATH(Order<Types::CVisitorTopToBottom>(static_cast<const CConstNode*>(nullptr)),
               "GenericTree: Traverse: null node");
  EXPECT_DEATH(Order<Types::CVisitorBottomToTop>(static_cast<const CConstNode*>(nullptr)),
               "GenericTree: Traverse: null node");
  EXPECT_DEATH(Order<Types::CVisitorLeftToRight>(static_cast<const CConstNode*>(nullptr)),
               "GenericTree: Traverse: null node");
#else
  EXPECT_TRUE(Order<Types::CVisitorTopToBottom>(static_cast<const CConstNode*>(nullptr)).empty());
  EXPECT_TRUE(Order<Types::CVisitorBottomToTop>(static_cast<const CConstNode*>(nullptr)).empty());
  EXPECT_TRUE(Order<Types::CVisitorLeftToRight>(static_cast<const CConstNode*>(nullptr)).empty());
#endif
}
