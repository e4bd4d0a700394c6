// SPDX-License-Identifier: MIT
// The post-, in- and full-order walks, and every range form against its iterator pair.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/DemoShape.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::Find;
using TestTree::Labels;
using TestTree::Parse;

namespace {

// "+1 +3 -3 -1": entering and leaving, in the order the full-order walk passes them.
template <class TRange>
std::string Passes(const TRange& range) {
  std::string passes;
  for (auto [node, leaving] : range) {
    if (!passes.empty()) {
      passes += ' ';
    }
    passes += leaving ? '-' : '+';
    passes += std::to_string(node->m_label);
  }
  return passes;
}

}  // namespace

TEST(WalkOrders, PostInAndFullOrderYieldTheSubtreeInTheirOrder) {
  const struct {
    std::string_view tree;
    int start;
    std::vector<int> postorder, inorder;
    std::string fullorder;
  } cases[] = {
      {TestTree::kDemoShape, 0, {3, 4, 1, 5, 6, 7, 2, 8, 9, 0}, {3, 1, 4, 0, 5, 2, 6, 7, 8, 9},
       "+0 +1 +3 -3 +4 -4 -1 +2 +5 -5 +6 -6 +7 -7 -2 +8 -8 +9 -9 -0"},
      {TestTree::kDemoShape, 1, {3, 4, 1}, {3, 1, 4}, "+1 +3 -3 +4 -4 -1"},
      {TestTree::kDemoShape, 2, {5, 6, 7, 2}, {5, 2, 6, 7}, "+2 +5 -5 +6 -6 +7 -7 -2"},
      {TestTree::kDemoShape, 7, {7}, {7}, "+7 -7"},  // a leaf after its siblings
      {TestTree::kDemoShape, 9, {9}, {9}, "+9 -9"},  // the last part of the tree
      // One child, then the node; a first child with children of its own.
      {"n0(n1(n2(n3) n4) n5)", 0, {3, 2, 4, 1, 5, 0}, {3, 2, 1, 4, 0, 5}, "+0 +1 +2 +3 -3 -2 +4 -4 -1 +5 -5 -0"},
      {"n0(n1(n2(n3) n4) n5)", 2, {3, 2}, {3, 2}, "+2 +3 -3 -2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tree) + " from " + std::to_string(c.start));
    auto tree = Parse(c.tree);
    CNode& start = *Find(*tree, c.start);
    const CNode& constStart = start;
    EXPECT_EQ(Labels(start.postorder_begin(), start.postorder_end()), c.postorder);
    EXPECT_EQ(Labels(constStart.postorder_begin(), constStart.postorder_end()), c.postorder);
    EXPECT_EQ(Labels(start.inorder_begin(), start.inorder_end()), c.inorder);
    EXPECT_EQ(Labels(constStart.inorder_begin(), constStart.inorder_end()), c.inorder);
    EXPECT_EQ(Passes(start.fullorder_subtree()), c.fullorder);
    EXPECT_EQ(Passes(constStart.fullorder_subtree()), c.fullorder);
  }
}

// Each range form yields exactly what its iterator pair yields, from every node, in both forms.
template <class TNode>
void ExpectRangesMatchTheirPairs(TNode& node) {
  EXPECT_EQ(Labels(node.children()), Labels(node.begin(), node.end()));
  EXPECT_EQ(Labels(node.subtree()), Labels(node.deep_begin(), node.deep_end()));
  EXPECT_EQ(Labels(node.template typed_children<CNodeA>()),
            Labels(node.template typed_begin<CNodeA>(), node.template typed_end<CNodeA>()));
  EXPECT_EQ(Labels(node.template typed_subtree<CNodeA>()),
            Labels(node.template typed_deep_begin<CNodeA>(), node.template typed_deep_end<CNodeA>()));
  EXPECT_EQ(Labels(node.postorder_subtree()), Labels(node.postorder_begin(), node.postorder_end()));
  EXPECT_EQ(Labels(node.inorder_subtree()), Labels(node.inorder_begin(), node.inorder_end()));
  EXPECT_EQ(node.subtree().empty(), false);
  EXPECT_EQ(node.children().empty(), node.GetChildCount() == 0);
}

TEST_F(DemoShape, EveryRangeYieldsWhatItsIteratorPairYields) {
  for (int label = 0; label <= 9; ++label) {
    SCOPED_TRACE(label);
    ExpectRangesMatchTheirPairs(At(label));
    ExpectRangesMatchTheirPairs(ConstAt(label));
  }
  // Spot checks that the pairs themselves are right (the pairs' own tests cover the rest).
  EXPECT_EQ(Labels(At(2).children()), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(Labels(ConstAt(1).subtree()), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Labels(ConstAt(0).typed_subtree<CNodeA>()), (std::vector<int>{1, 3, 6, 8, 9}));
  EXPECT_EQ(Labels(At(0).typed_children<TestTree::CNodeB>()), (std::vector<int>{2}));
}

namespace {

// Walks `range`, making `change` once, right after the first node is yielded.
template <class TRange, class TChange>
std::vector<int> WalkWhileChanging(TRange range, TChange change) {
  std::vector<int> labels;
  for (auto* node : range) {
    labels.push_back(node->m_label);
    if (labels.size() == 1) {
      change();
    }
  }
  return labels;
}

}  // namespace

// A change outside the subtree during the walk must not leak into it: the ranges end where
// their start node's subtree ends, not at a node fixed when the range was made.
TEST(SubtreeRanges, EndWhereTheSubtreeEndsWhateverChangesBeyondIt) {
  const struct {
    const char* name;
    const char* tree;
    void (*change)(CNode& root, std::unique_ptr<CNode>& kept);
  } changes[] = {
      // The start is the last child, so nothing followed its subtree when the range was made.
      {"a sibling appended after the start", "n0(a1(a2 a3))",
       [](CNode& root, std::unique_ptr<CNode>&) { root.AddChild(new CNodeA(9)); }},
      // The node that followed the subtree goes away.
      {"the node after the subtree detached", "n0(a1(a2 a3) a4 a5)",
       [](CNode& root, std::unique_ptr<CNode>& kept) { kept = root.DetachChild(Find(root, 4)); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const auto walk = [&](auto range) {
      auto tree = Parse(c.tree);
      std::unique_ptr<CNode> kept;
      return WalkWhileChanging(range(*Find(*tree, 1)), [&] { c.change(*tree, kept); });
    };
    EXPECT_EQ(walk([](CNode& n) { return n.subtree(); }), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(walk([](CNode& n) { return n.typed_subtree<CNodeA>(); }), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(walk([](CNode& n) { return n.postorder_subtree(); }), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(walk([](CNode& n) { return n.inorder_subtree(); }), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(walk([](CNode& n) { return std::as_const(n).subtree(); }), (std::vector<int>{1, 2, 3}));
    auto tree = Parse(c.tree);
    std::unique_ptr<CNode> kept;
    int passes = 0;
    for ([[maybe_unused]] auto pass : Find(*tree, 1)->fullorder_subtree()) {
      if (++passes == 1) {
        c.change(*tree, kept);
      }
    }
    EXPECT_EQ(passes, 6);
  }
}

TEST_F(DemoShape, SkipSubtreeStepsOverTheNodeItStandsOn) {
  std::vector<int> labels;
  auto range = At(0).subtree();
  for (auto it = range.begin(); it != range.end();) {
    labels.push_back((*it)->m_label);
    if ((*it)->m_label == 1 || (*it)->m_label == 9) {
      it.skip_subtree();  // 9 is the last: skipping it ends the walk
    } else {
      ++it;
    }
  }
  EXPECT_EQ(labels, (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9}));
  auto fromTwo = At(2).subtree().begin();
  fromTwo.skip_subtree();
  EXPECT_EQ(fromTwo, At(2).subtree().end()) << "skipping the start leaves its subtree";
}

// A walk standing below a node that is detached goes on through the rest of that node's
// subtree, now a tree of its own, and ends there.
TEST(WalkOrders, AWalkBelowADetachedNodeFinishesItsSubtreeAndEnds) {
  const auto walk = [](auto range, auto label, auto step) {
    auto tree = Parse("n0(n1(n3 n4) n2)");
    std::unique_ptr<CNode> detached;
    std::vector<std::string> passes;
    for (auto it = range(*tree).begin(); it != range(*tree).end(); ++it) {
      passes.push_back(label(*it));
      if (passes.back() == step) {
        detached = tree->DetachChild(Find(*tree, 1));
      }
    }
    return passes;
  };
  const auto name = [](const CNode* node) { return std::to_string(node->m_label); };
  const auto pass = [](const auto& element) {
    // Not "-" + std::string: inlined at -O3, that makes g++ 12 warn of an overlapping copy
    // that cannot happen (-Wrestrict, GCC bug 105329).
    return std::string(element.leaving ? "-" : "+").append(std::to_string(element.node->m_label));
  };
  using S = std::vector<std::string>;
  EXPECT_EQ(walk([](CNode& n) { return n.subtree(); }, name, "3"), (S{"0", "1", "3", "4"}));
  EXPECT_EQ(walk([](CNode& n) { return n.postorder_subtree(); }, name, "3"), (S{"3", "4", "1"}));
  EXPECT_EQ(walk([](CNode& n) { return n.inorder_subtree(); }, name, "3"), (S{"3", "1", "4"}));
  EXPECT_EQ(walk([](CNode& n) { return n.fullorder_subtree(); }, pass, "+3"),
            (S{"+0", "+1", "+3", "-3", "+4", "-4", "-1"}));
}

// The checks' record of the node destroyed last must not take a node made later at its
// address for it: two trees in one function, the first gone before the second is made,
// which an optimiser may put in the first one's stack slot while it takes their addresses
// for different (clang++ -O2 did, with a node class as plain as this one).
namespace {

struct CPlain : Types::CGenericTree<CPlain> {
  explicit CPlain(int label) : m_label(label) {}
  CPlain(const CPlain&) = default;
  virtual ~CPlain() = default;
  CPlain* Clone() const override { return new CPlain(*this); }
  int m_label;
};

}  // namespace

TEST(WalkOrders, ATreeMadeWhereADestroyedOneStoodWalks) {
  {
    CPlain gone(1);
    gone.EmplaceChild(2);
  }
  CPlain root(3);
  root.EmplaceChild(4);
  int sum = 0;
  for (const CPlain* node : std::as_const(root).subtree()) {
    sum += node->m_label;
  }
  EXPECT_EQ(sum, 7);
}
