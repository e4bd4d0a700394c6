// SPDX-License-Identifier: MIT
// Sibling, child and root navigation, positions, and the breadth-first walk.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/DemoShape.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::LabelOf;
using TestTree::Labels;
using TestTree::Parse;

namespace {

constexpr int kNone = -1;

}  // namespace

TEST_F(DemoShape, NavigationFindsChildrenSiblingsAndTheRoot) {
  const struct {
    int node, first, last, next, prev;
    std::size_t depth;
  } cases[] = {
      {0, 1, 9, kNone, kNone, 0},  // the root: no siblings
      {1, 3, 4, 2, kNone, 1},      // a first child
      {2, 5, 7, 8, 1, 1},
      {9, kNone, kNone, kNone, 8, 1},  // a last child and a leaf
      {6, kNone, kNone, 7, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    CNode& node = At(c.node);
    const CNode& constNode = node;
    EXPECT_EQ(LabelOf(node.GetFirstChild()), c.first);
    EXPECT_EQ(LabelOf(constNode.GetFirstChild()), c.first);
    EXPECT_EQ(LabelOf(node.GetLastChild()), c.last);
    EXPECT_EQ(LabelOf(constNode.GetLastChild()), c.last);
    EXPECT_EQ(LabelOf(node.GetNextSibling()), c.next);
    EXPECT_EQ(LabelOf(constNode.GetNextSibling()), c.next);
    EXPECT_EQ(LabelOf(node.GetPrevSibling()), c.prev);
    EXPECT_EQ(LabelOf(constNode.GetPrevSibling()), c.prev);
    EXPECT_EQ(node.GetRoot(), m_tree.get());
    EXPECT_EQ(constNode.GetRoot(), m_tree.get());
    EXPECT_EQ(node.GetDepth(), c.depth);
    EXPECT_EQ(node.IsRoot(), c.depth == 0);
    EXPECT_EQ(node.IsLeaf(), c.first == kNone);
    if (CNode* parent = node.GetParent()) {
      EXPECT_EQ(*parent->PositionOf(&node), &node);
      EXPECT_EQ(*std::as_const(*parent).PositionOf(&node), &node);
    }
  }
}

TEST(BreadthFirst, YieldsTheSubtreeLevelByLevel) {
  const struct {
    const char* tree;
    int start;
    std::vector<int> order;
  } cases[] = {
      {"n0(a1(a3 b4) b2(b5 a6 n7) a8 a9)", 0, {0, 1, 2, 8, 9, 3, 4, 5, 6, 7}},
      {"n0(a1(a3 b4) b2(b5 a6 n7) a8 a9)", 2, {2, 5, 6, 7}},  // stays in the subtree
      {"n0(a1(a3 b4) b2(b5 a6 n7) a8 a9)", 4, {4}},
      {"n0(n1(n2(n3(n4))))", 0, {0, 1, 2, 3, 4}},
      {"n0(n1(n3(n6) n4) n2(n5(n7 n8)))", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // levels span parents
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    auto tree = Parse(c.tree);
    CNode& start = *TestTree::Find(*tree, c.start);
    EXPECT_EQ(Labels(start.breadth_first()), c.order);
    EXPECT_EQ(Labels(std::as_const(start).breadth_first()), c.order);
  }
}

TEST(BreadthFirst, CopiesOfAnIteratorWalkOnIndependently) {
  auto tree = Parse("n0(n1(n3 n4) n2(n5))");
  auto walk = tree->breadth_first().begin();
  std::advance(walk, 2);  // on n2, with n1's children queued
  const auto copy = walk;
  std::vector<int> rest;
  for (; walk != tree->breadth_first().end(); ++walk) {
    rest.push_back((*walk)->m_label);
  }
  EXPECT_EQ(rest, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(Labels(copy, tree->breadth_first().end()), rest) << "the copy did not move with it";
}

// A node that the walk has queued and that then loses all its children (the walk has yet to
// come to them) still stands, so the walk goes on with the next queued node's children.
TEST(BreadthFirst, AQueuedNodeThatLosesItsChildrenLeavesTheRestOfTheWalk) {
  const struct {
    const char* name;
    void (*edit)(CNode& tree, std::unique_ptr<CNode>& kept);
  } cases[] = {
      {"ClearChildren", [](CNode& tree, std::unique_ptr<CNode>&) { TestTree::Find(tree, 1)->ClearChildren(); }},
      {"EraseChildrenIf",
       [](CNode& tree, std::unique_ptr<CNode>&) {
         TestTree::Find(tree, 1)->EraseChildrenIf([](const CNode*) { return true; });
       }},
      {"DetachChild of the only child",
       [](CNode& tree, std::unique_ptr<CNode>& kept) { kept = TestTree::Find(tree, 1)->DetachChild(TestTree::Find(tree, 3)); }},
      {"MoveChild of the only child",
       [](CNode& tree, std::unique_ptr<CNode>& kept) {
         kept = std::make_unique<CNode>(9);
         kept->MoveChild(kept->end(), TestTree::Find(tree, 3));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Parse("n0(n1(n3) n2(n4 n5))");
    std::unique_ptr<CNode> kept;
    std::vector<int> order;
    for (const CNode* node : tree->breadth_first()) {
      order.push_back(node->m_label);
      if (node->m_label == 2) {  // n1 is queued, its child not yet walked
        c.edit(*tree, kept);
      }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 5}));
  }
}
