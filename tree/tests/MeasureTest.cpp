// SPDX-License-Identifier: MIT
// Ancestors, the k-th child, a node's index and its path, the size and the height of a
// subtree, ancestry and the lowest common ancestor.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree/CommonAncestor.h"
#include "tree/GenericTree.h"
#include "tree/Path.h"
#include "tree/tests/DemoShape.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::LabelOf;
using TestTree::Labels;

namespace {

constexpr int kNone = -1;

}  // namespace

TEST_F(DemoShape, AncestorsClimbFromTheParentToTheRoot) {
  const struct {
    int node;
    std::vector<int> ancestors;
  } cases[] = {{0, {}}, {1, {0}}, {4, {1, 0}}, {7, {2, 0}}, {9, {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(Labels(At(c.node).ancestors()), c.ancestors);
    EXPECT_EQ(Labels(ConstAt(c.node).ancestors()), c.ancestors);
    EXPECT_EQ(At(c.node).ancestors().empty(), c.node == 0);
  }
  // The climb reads each parent link as it steps, so it follows a move made meanwhile.
  auto climb = At(6).ancestors().begin();
  EXPECT_EQ(*climb, &At(2));
  At(1).MoveChild(At(1).end(), &At(2));
  EXPECT_EQ(Labels(climb, decltype(climb){}), (std::vector<int>{2, 1, 0}));
}

TEST_F(DemoShape, GetChildCountsFromEitherEnd) {
  const struct {
    int node;
    std::vector<int> children;  // GetChild(0), GetChild(1), ... and then null
  } cases[] = {{0, {1, 2, 8, 9}}, {2, {5, 6, 7}}, {1, {3, 4}}, {7, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    for (std::size_t k = 0; k <= c.children.size(); ++k) {
      const int expected = k < c.children.size() ? c.children[k] : kNone;
      EXPECT_EQ(LabelOf(At(c.node).GetChild(k)), expected) << "k = " << k;
      EXPECT_EQ(LabelOf(ConstAt(c.node).GetChild(k)), expected) << "k = " << k;
    }
    EXPECT_EQ(At(c.node).GetChild(std::numeric_limits<std::size_t>::max()), nullptr);
  }
}

TEST_F(DemoShape, GetSubtreeSizeCountsTheNodeAndEverythingBelowIt) {
  const struct {
    int node;
    std::size_t size;
  } cases[] = {{0, 10}, {1, 3}, {2, 4}, {7, 1}, {9, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConstAt(c.node).GetSubtreeSize(), c.size) << c.node;
  }
}

TEST_F(DemoShape, GetIndexIsThePositionAmongTheSiblings) {
  const struct {
    int node;
    std::size_t index;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 2}, {9, 3}, {3, 0}, {4, 1}, {5, 0}, {6, 1}, {7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(ConstAt(c.node).GetIndex(), c.index);
    if (c.node != 0) {
      EXPECT_EQ(At(c.node).GetParent()->GetChild(c.index), &At(c.node));
    }
  }
}

TEST_F(DemoShape, GetHeightCountsTheLevelsBelowTheNode) {
  const auto chain = TestTree::Parse("n0(n1(n2) n3(n4 n5(n6(n7))) n8)");
  const struct {
    const CNode* node;
    std::size_t height;
  } cases[] = {
      {&ConstAt(0), 2}, {&ConstAt(1), 1}, {&ConstAt(2), 1}, {&ConstAt(3), 0}, {&ConstAt(9), 0},
      {chain.get(), 4},  // its deepest leaf under a later child, the first child's shallower
      {TestTree::Find(*chain, 3), 3},
      {TestTree::Find(*chain, 8), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.node->GetHeight(), c.height) << c.node->m_label;
  }
}

// The path is the index at each level from the root down, and leads back to the node.
TEST_F(DemoShape, PathOfAndNodeAtAreEachOthersInverse) {
  using P = std::vector<std::size_t>;
  const struct {
    int node;
    P path;
  } cases[] = {{0, {}}, {1, {0}}, {9, {3}}, {4, {0, 1}}, {6, {1, 1}}, {7, {1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(Types::PathOf(ConstAt(c.node)), c.path);
    EXPECT_EQ(Types::NodeAt(At(0), c.path), &At(c.node));
    EXPECT_EQ(Types::NodeAt(ConstAt(0), c.path), &ConstAt(c.node));
  }
  for (CNode* node : At(0).subtree()) {
    EXPECT_EQ(Types::NodeAt(At(0), Types::PathOf(*node)), node);
  }
  EXPECT_EQ(Types::PathOf(At(5)), (P{1, 0})) << "from its own root, the tree's";
  EXPECT_EQ(Types::NodeAt(At(2), {1}), &At(6)) << "from any node, below it";
  EXPECT_EQ(Types::NodeAt(ConstAt(0), {1, 2}), &ConstAt(7));
  const int steps[] = {0, 1};
  EXPECT_EQ(Types::NodeAt(At(0), steps), &At(4)) << "any range of integers";
  // A step that does not exist: past the last child, or below a leaf.
  EXPECT_EQ(Types::NodeAt(At(0), {4}), nullptr);
  EXPECT_EQ(Types::NodeAt(At(0), P{1, 3}), nullptr);
  EXPECT_EQ(Types::NodeAt(ConstAt(0), {0, 0, 0}), nullptr);
  EXPECT_EQ(Types::NodeAt(At(0), {9, 0}), nullptr) << "nothing read past the missing step";
}

TEST_F(DemoShape, IsAncestorOfAsksForAProperAncestor) {
  const auto other = TestTree::Parse("n0(n1)");
  const struct {
    int ancestor, node;
    bool expected;
  } cases[] = {
      {0, 3, true}, {1, 3, true}, {0, 9, true}, {2, 7, true},
      {1, 5, false},  // a cousin
      {3, 3, false},  // a node is not its own proper ancestor
      {3, 1, false},  // the other way round
      {8, 9, false},  // a sibling
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ancestor) + " of " + std::to_string(c.node));
    EXPECT_EQ(ConstAt(c.ancestor).IsAncestorOf(ConstAt(c.node)), c.expected);
    EXPECT_EQ(At(c.ancestor).IsAncestorOf(&At(c.node)), c.expected);
  }
  EXPECT_FALSE(At(0).IsAncestorOf(static_cast<const CNode*>(nullptr)));
  EXPECT_FALSE(At(0).IsAncestorOf(*other->GetFirstChild())) << "another tree";
}

TEST_F(DemoShape, LowestCommonAncestorIsWherePathsToTheRootMeet) {
  const auto other = TestTree::Parse("n0(n1)");
  const struct {
    int a, b, expected;
  } cases[] = {
      {3, 4, 1}, {3, 5, 0}, {6, 7, 2}, {0, 9, 0},
      {1, 3, 1},  // an ancestor and its descendant: the ancestor
      {4, 1, 1},
      {3, 3, 3},  // a node with itself
      {9, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    EXPECT_EQ(LabelOf(Types::LowestCommonAncestor(&At(c.a), &At(c.b))), c.expected);
    EXPECT_EQ(LabelOf(Types::LowestCommonAncestor(&ConstAt(c.a), &ConstAt(c.b))), c.expected);
  }
  EXPECT_EQ(Types::LowestCommonAncestor(&At(3), other->GetFirstChild()), nullptr) << "different trees";
  EXPECT_EQ(Types::LowestCommonAncestor(&At(0), other.get()), nullptr) << "two roots";
  // Pointers to derived classes, a mutable one with a const one: T is found through the base.
  auto* a1 = dynamic_cast<TestTree::CNodeA*>(&At(1));
  const auto* b4 = dynamic_cast<const TestTree::CNodeB*>(&ConstAt(4));
  const CNode* common = Types::LowestCommonAncestor(a1, b4);
  EXPECT_EQ(common, a1);
  static_assert(std::is_same_v<decltype(Types::LowestCommonAncestor(a1, a1)), CNode*>);
}
