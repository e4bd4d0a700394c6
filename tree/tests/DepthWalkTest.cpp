// SPDX-License-Identifier: MIT
// The walks that carry their depth, the leaves and the levels of a subtree.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::Find;
using TestTree::Labels;
using TestTree::Parse;

namespace {

// "0:0 1:1": each node's label and depth, in pre-order.
template <class TRange>
std::string WithDepths(const TRange& range) {
  std::string text;
  for (const auto& [node, depth] : range) {
    // Piece by piece: a const char* + std::string inlined at -O3 makes g++ 12 warn of an
    // overlapping copy that cannot happen (-Wrestrict, GCC bug 105329).
    text += text.empty() ? "" : " ";
    text += std::to_string(node->m_label) + ':' + std::to_string(depth);
  }
  return text;
}

// "+0:0 -0:0": each pass, entering or leaving, with its label and depth.
template <class TRange>
std::string PassesWithDepths(const TRange& range) {
  std::string text;
  for (auto [node, leaving, depth] : range) {
    text += text.empty() ? "" : " ";  // piece by piece, as above
    text += leaving ? '-' : '+';
    text += std::to_string(node->m_label) + ':' + std::to_string(depth);
  }
  return text;
}

constexpr std::string_view kTree = "n0(a1(a3 b4) b2(b5 a6(n10(n11)) n7) a8 a9)";

}  // namespace

TEST(DepthWalks, CountTheDepthFromTheWalksStart) {
  const struct {
    int start;
    const char* preorder;
    const char* fullorder;
  } cases[] = {
      {0, "0:0 1:1 3:2 4:2 2:1 5:2 6:2 10:3 11:4 7:2 8:1 9:1",
       "+0:0 +1:1 +3:2 -3:2 +4:2 -4:2 -1:1 +2:1 +5:2 -5:2 +6:2 +10:3 +11:4 -11:4 -10:3 -6:2 +7:2 -7:2 -2:1 +8:1 "
       "-8:1 +9:1 -9:1 -0:0"},
      {2, "2:0 5:1 6:1 10:2 11:3 7:1", "+2:0 +5:1 -5:1 +6:1 +10:2 +11:3 -11:3 -10:2 -6:1 +7:1 -7:1 -2:0"},
      {6, "6:0 10:1 11:2", "+6:0 +10:1 +11:2 -11:2 -10:1 -6:0"},
      {7, "7:0", "+7:0 -7:0"},  // a leaf with no later sibling
      {4, "4:0", "+4:0 -4:0"},  // a leaf whose parent has more to come
  };
  const auto tree = Parse(kTree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    CNode& start = *Find(*tree, c.start);
    EXPECT_EQ(WithDepths(start.subtree_with_depth()), c.preorder);
    EXPECT_EQ(WithDepths(std::as_const(start).subtree_with_depth()), c.preorder);
    EXPECT_EQ(PassesWithDepths(start.fullorder_subtree_with_depth()), c.fullorder);
    EXPECT_EQ(PassesWithDepths(std::as_const(start).fullorder_subtree_with_depth()), c.fullorder);
    for (const auto [node, depth] : start.subtree_with_depth()) {
      EXPECT_EQ(depth, node->GetDepth() - start.GetDepth()) << node->m_label;
    }
  }
}

TEST(DepthWalks, LeavesAreYieldedInPreorder) {
  const struct {
    const char* tree;
    int start;
    std::vector<int> leaves;
  } cases[] = {
      {kTree.data(), 0, {3, 4, 5, 11, 7, 8, 9}},
      {kTree.data(), 2, {5, 11, 7}},
      {kTree.data(), 11, {11}},  // a leaf is its own only leaf
      {"n0(n1(n2(n3)))", 0, {3}},
      {"n0", 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tree) + " from " + std::to_string(c.start));
    const auto tree = Parse(c.tree);
    CNode& start = *Find(*tree, c.start);
    EXPECT_EQ(Labels(start.leaves()), c.leaves);
    EXPECT_EQ(Labels(std::as_const(start).leaves()), c.leaves);
  }
}

TEST(DepthWalks, ALevelHoldsTheNodesAtOneDepthLeftToRight) {
  const struct {
    const char* tree;
    int start;
    std::size_t depth;
    std::vector<int> nodes;
  } cases[] = {
      {kTree.data(), 0, 0, {0}},
      {kTree.data(), 0, 1, {1, 2, 8, 9}},
      {kTree.data(), 0, 2, {3, 4, 5, 6, 7}},
      {kTree.data(), 0, 3, {10}},
      {kTree.data(), 0, 4, {11}},
      {kTree.data(), 0, 5, {}},  // below the deepest leaf
      {kTree.data(), 2, 1, {5, 6, 7}},
      {kTree.data(), 2, 2, {10}},
      {"n0(n1(n2) n3 n4(n5(n6) n7))", 0, 2, {2, 5, 7}},  // a level across cousins, past a leaf above it
      {"n0(n1(n2) n3 n4(n5(n6) n7))", 4, 1, {5, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tree) + " from " + std::to_string(c.start) + " at depth " + std::to_string(c.depth));
    const auto tree = Parse(c.tree);
    CNode& start = *Find(*tree, c.start);
    EXPECT_EQ(Labels(start.level(c.depth)), c.nodes);
    EXPECT_EQ(Labels(std::as_const(start).level(c.depth)), c.nodes);
    EXPECT_EQ(start.level(c.depth).empty(), c.nodes.empty());
  }
}

// As the other subtree ranges: a change beyond the subtree during the walk does not leak in.
TEST(DepthWalks, EndWhereTheSubtreeEndsWhateverChangesBeyondIt) {
  const auto tree = Parse("n0(a1(a2 a3))");
  std::vector<int> labels;
  for (auto [node, depth] : Find(*tree, 1)->subtree_with_depth()) {
    labels.push_back(node->m_label);
    if (depth == 0) {
      tree->AddChild(new CNode(9));
    }
  }
  int passes = 0;
  for ([[maybe_unused]] const auto& pass : Find(*tree, 1)->fullorder_subtree_with_depth()) {
    if (++passes == 1) {
      tree->AddChild(new CNode(10));
    }
  }
  EXPECT_EQ(labels, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(passes, 6);
  EXPECT_EQ(Labels(Find(*tree, 1)->leaves()), (std::vector<int>{2, 3}));
}
