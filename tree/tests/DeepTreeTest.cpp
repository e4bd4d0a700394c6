// SPDX-License-Identifier: MIT
// Trees far deeper than any recursion over them could go, each operation run on a thread
// with a 256 KiB stack: a recursion anywhere overflows it on any machine and in any build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tree/All.h"
#include "tree/tests/SmallStack.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;

namespace {

constexpr int kNodes = 1'000'000;

// A chain of kNodes; every other node is a CNodeA. `middle` is the node halfway down.
std::unique_ptr<CNode> MakeChain(CNode*& middle) {
  auto root = std::make_unique<CNode>(0);
  CNode* last = root.get();
  for (int label = 1; label < kNodes; ++label) {
    CNode* next = label % 2 != 0 ? new CNodeA(label) : new CNode(label);
    last->AddChild(next);
    last = next;
    if (label == kNodes / 2) {
      middle = next;
    }
  }
  return root;
}

// A comb of kNodes: a spine of the even labels whose every node s also has the leaf s + 1, a
// CNodeA, after the next spine node (the last spine node has only its leaf).
std::unique_ptr<CNode> MakeComb(CNode*& middle) {
  auto root = std::make_unique<CNode>(0);
  CNode* spine = root.get();
  for (int label = 0; label + 2 < kNodes; label += 2) {
    auto* next = new CNode(label + 2);
    spine->AddChild(next);
    spine->AddChild(new CNodeA(label + 1));
    spine = next;
    if (label + 2 == kNodes / 2) {
      middle = next;
    }
  }
  spine->AddChild(new CNodeA(kNodes - 1));
  return root;
}

template <class TRange>
std::ptrdiff_t Size(const TRange& range) {
  return std::distance(range.begin(), range.end());
}

// Walks both trees in lockstep: the same labels, classes and child counts in pre-order.
bool SameTree(const CNode& a, const CNode& b) {
  auto other = b.subtree().begin();
  for (const CNode* node : a.subtree()) {
    const CNode* copy = *other++;
    if (copy == nullptr || copy->m_label != node->m_label || typeid(*copy) != typeid(*node) ||
        copy->GetChildCount() != node->GetChildCount()) {
      return false;
    }
  }
  return other == b.subtree().end();
}

struct CResults {
  std::ptrdiff_t preorder = 0, postorder = 0, inorder = 0, fullorder = 0, typed = 0, pair = 0;
  std::ptrdiff_t fromMiddle = 0;
  int middleEnd = 0;  // the label of the node after the middle one's subtree; -1 for none
  bool copyIsTheSame = false;
  int liveAfterDestruction = -1;
};

struct CShape {
  const char* name;
  std::unique_ptr<CNode> (*make)(CNode*&);
  std::ptrdiff_t typed;       // CNodeA nodes
  std::ptrdiff_t fromMiddle;  // nodes in the middle node's subtree
  int middleEnd;              // the label after it in pre-order; -1 for none
};

const CShape kShapes[] = {
    {"chain", MakeChain, kNodes / 2, kNodes / 2, -1},
    {"comb", MakeComb, kNodes / 2, kNodes / 2, kNodes / 2 - 1},  // its parent's leaf
};

// Names the row in the test's listing.
void PrintTo(const CShape& row, std::ostream* out) { *out << row.name; }

class DeepTree : public ::testing::TestWithParam<CShape> {};

}  // namespace

TEST_P(DeepTree, EveryWalkCopyAndDestructionRunsInConstantStack) {
  const CShape& shape = GetParam();
  const int live = CNode::s_live;
  CNode* middle = nullptr;
  std::unique_ptr<CNode> tree = shape.make(middle);
  ASSERT_EQ(CNode::s_live, live + kNodes);

  CResults results;
  TestTree::RunOnSmallStack([&] {
    const CNode& constTree = *tree;
    results.preorder = Size(tree->subtree());
    results.postorder = Size(constTree.postorder_subtree());
    results.inorder = Size(tree->inorder_subtree());
    results.fullorder = Size(constTree.fullorder_subtree());
    results.typed = Size(constTree.typed_subtree<CNodeA>());
    results.pair = std::distance(tree->deep_begin(), tree->deep_end());
    // From the middle, deep_end() climbs the whole chain above to find there is nothing after.
    results.fromMiddle = std::distance(middle->deep_begin(), middle->deep_end());
    const CNode* after = *middle->deep_end();
    results.middleEnd = after == nullptr ? -1 : after->m_label;
    std::unique_ptr<CNode> copy(tree->Clone());
    results.copyIsTheSame = SameTree(*tree, *copy);
    copy.reset();
    tree.reset();
    results.liveAfterDestruction = CNode::s_live;
  });

  EXPECT_EQ(results.preorder, kNodes);
  EXPECT_EQ(results.postorder, kNodes);
  EXPECT_EQ(results.inorder, kNodes);
  EXPECT_EQ(results.fullorder, 2 * kNodes);
  EXPECT_EQ(results.typed, shape.typed);
  EXPECT_EQ(results.pair, kNodes);
  EXPECT_EQ(results.fromMiddle, shape.fromMiddle);
  EXPECT_EQ(results.middleEnd, shape.middleEnd);
  EXPECT_TRUE(results.copyIsTheSame);
  EXPECT_EQ(results.liveAfterDestruction, live) << "every node destroyed exactly once";
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTree, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<CShape>& shape) { return std::string(shape.param.name); });

namespace {

bool SameNode(const CNode& a, const CNode& b) { return a.m_label == b.m_label && typeid(a) == typeid(b); }

std::unique_ptr<CNode> MakeLabelled(int label) {
  return label % 2 != 0 ? std::make_unique<CNodeA>(label) : std::make_unique<CNode>(label);
}

// The first leaf, down the first children: the deepest node of both shapes.
CNode* Deepest(CNode& root) {
  CNode* node = &root;
  while (!node->IsLeaf()) {
    node = node->GetFirstChild();
  }
  return node;
}

struct CMoreResults {
  std::size_t deepest = 0, deepestLeaving = 0, atMiddle = 0;
  std::ptrdiff_t fullorder = 0, leaves = 0, level = 0, ancestors = 0;
  std::size_t size = 0, middleSize = 0;
  bool commonIsMiddle = false, ancestry = false, copyEqual = false, mismatchFound = false, rebuiltEqual = false;
  std::size_t flattened = 0;
  std::size_t keptAbove = 0, returned = 0;
  int liveAfterDestruction = -1;
};

}  // namespace

TEST_P(DeepTree, DepthWalksMeasuresComparisonsAndReshapingRunInConstantStack) {
  const CShape& shape = GetParam();
  const bool chain = std::string(shape.name) == "chain";
  const int live = CNode::s_live;
  CNode* middle = nullptr;
  std::unique_ptr<CNode> tree = shape.make(middle);
  CNode* deepest = Deepest(*tree);
  const std::size_t deepestDepth = deepest->GetDepth();
  const std::size_t middleDepth = middle->GetDepth();

  CMoreResults results;
  TestTree::RunOnSmallStack([&] {
    const CNode& constTree = *tree;
    for (const auto [node, depth] : constTree.subtree_with_depth()) {
      results.deepest = std::max(results.deepest, depth);
      if (node == middle) {
        results.atMiddle = depth;
      }
    }
    for (const auto& [node, leaving, depth] : tree->fullorder_subtree_with_depth()) {
      ++results.fullorder;
      if (leaving) {
        results.deepestLeaving = std::max(results.deepestLeaving, depth);
      }
    }
    results.leaves = Size(constTree.leaves());
    results.level = Size(tree->level(middleDepth));
    results.ancestors = Size(deepest->ancestors());
    results.size = constTree.GetSubtreeSize();
    results.middleSize = middle->GetSubtreeSize();
    results.commonIsMiddle = Types::LowestCommonAncestor(deepest, middle) == middle;
    results.ancestry = middle->IsAncestorOf(deepest) && !deepest->IsAncestorOf(middle);

    std::unique_ptr<CNode> copy = Types::CloneUnique(constTree);
    results.copyEqual = Types::Equal(constTree, *copy, SameNode);
    const CNode& added = Deepest(*copy)->EmplaceChild(-1);
    results.mismatchFound =
        Types::Mismatch(constTree, *copy, SameNode) == std::pair<const CNode*, const CNode*>(nullptr, &added);
    copy.reset();

    std::vector<std::pair<std::size_t, int>> flat;
    Types::Flatten(constTree, std::back_inserter(flat), &CNode::m_label);
    results.flattened = flat.size();
    std::unique_ptr<CNode> rebuilt = Types::Unflatten(flat.begin(), flat.end(), MakeLabelled);
    results.rebuiltEqual = Types::Equal(constTree, *rebuilt, SameNode);
    rebuilt.reset();

    // Edits halfway down, each O(1) or O(the middle node's few children): the middle node
    // wrapped and unwrapped again, its children moved up to the root and erased there, and
    // the middle node, alone now, replaced.
    CNode& parent = *middle->GetParent();
    CNode& wrapper = parent.WrapChildren(parent.PositionOf(middle), std::next(parent.PositionOf(middle)),
                                         std::make_unique<CNode>(-2));
    std::unique_ptr<CNode> emptied = parent.UnwrapChild(parent.PositionOf(&wrapper));
    const std::size_t moved = middle->GetChildCount();
    tree->MoveChildren(tree->begin(), middle->begin(), middle->end());
    for (std::size_t i = 0; i < moved; ++i) {
      tree->EraseChild(tree->GetFirstChild());
    }
    std::unique_ptr<CNode> returned = parent.ReplaceChild(parent.PositionOf(middle), std::make_unique<CNode>(-3));
    results.keptAbove = tree->GetSubtreeSize();
    results.returned = returned->GetSubtreeSize();
    returned.reset();
    emptied.reset();
    tree.reset();
    results.liveAfterDestruction = CNode::s_live;
  });

  EXPECT_EQ(results.deepest, deepestDepth);
  EXPECT_EQ(results.deepestLeaving, deepestDepth);
  EXPECT_EQ(results.atMiddle, middleDepth);
  EXPECT_EQ(results.fullorder, 2 * kNodes);
  EXPECT_EQ(results.leaves, chain ? 1 : kNodes / 2);
  EXPECT_EQ(results.level, chain ? 1 : 2) << "the middle node's level: the chain has one node a level, the comb two";
  EXPECT_EQ(static_cast<std::size_t>(results.ancestors), deepestDepth);
  EXPECT_EQ(results.size, static_cast<std::size_t>(kNodes));
  EXPECT_EQ(static_cast<std::ptrdiff_t>(results.middleSize), shape.fromMiddle);
  EXPECT_TRUE(results.commonIsMiddle);
  EXPECT_TRUE(results.ancestry);
  EXPECT_TRUE(results.copyEqual);
  EXPECT_TRUE(results.mismatchFound);
  EXPECT_EQ(results.flattened, static_cast<std::size_t>(kNodes));
  EXPECT_TRUE(results.rebuiltEqual);
  EXPECT_EQ(static_cast<std::ptrdiff_t>(results.keptAbove), kNodes - shape.fromMiddle + 1) << "with the replacement";
  EXPECT_EQ(results.returned, 1u);
  EXPECT_EQ(results.liveAfterDestruction, live) << "every node destroyed exactly once";
}

namespace {

// The steps back from `last` to `first`, by --.
template <class TIterator>
std::ptrdiff_t StepsBack(TIterator first, TIterator last) {
  std::ptrdiff_t steps = 0;
  for (; last != first; --last) {
    ++steps;
  }
  return steps;
}

struct CReverseResults {
  std::ptrdiff_t preorder = 0, postorder = 0, fullorder = 0, reversed = 0, pair = 0, wholeTree = 0;
  const CNode* lastOfPreorder = nullptr;
  std::size_t height = 0, pathLength = 0, index = 0;
  bool pathLeadsBack = false, sorted = false, swapped = false;
  int liveAfterDestruction = -1;
};

}  // namespace

TEST_P(DeepTree, ReverseWalksHeightPathsSortsAndSwapsRunInConstantStack) {
  const CShape& shape = GetParam();
  const int live = CNode::s_live;
  CNode* middle = nullptr;
  std::unique_ptr<CNode> tree = shape.make(middle);
  CNode* deepest = Deepest(*tree);
  const std::size_t deepestDepth = deepest->GetDepth();
  // The last node in pre-order: down the last children.
  const CNode* last = tree.get();
  while (!last->IsLeaf()) {
    last = last->GetLastChild();
  }
  const std::ptrdiff_t upToTheMiddlesEnd = std::distance(tree->deep_begin(), middle->deep_end());

  CReverseResults results;
  TestTree::RunOnSmallStack([&] {
    const CNode& constTree = *tree;
    results.preorder = StepsBack(tree->subtree().begin(), tree->subtree().end());
    results.postorder = StepsBack(constTree.postorder_subtree().begin(), constTree.postorder_subtree().end());
    results.fullorder = StepsBack(tree->fullorder_subtree().begin(), tree->fullorder_subtree().end());
    // What std::views::reverse does: each element a step back on a copy, and one more.
    results.reversed = std::distance(std::make_reverse_iterator(constTree.subtree().end()),
                                     std::make_reverse_iterator(constTree.subtree().begin()));
    results.lastOfPreorder = *std::prev(constTree.subtree().end());
    results.pair = StepsBack(middle->deep_begin(), middle->deep_end());
    results.wholeTree = StepsBack(tree->deep_begin(), middle->deep_end());
    results.height = constTree.GetHeight();
    const std::vector<std::size_t> path = Types::PathOf(*deepest);
    results.pathLength = path.size();
    results.index = deepest->GetIndex();
    results.pathLeadsBack = Types::NodeAt(constTree, path) == deepest;

    // Every level sorted by label: the comb's leaf s + 1 comes before the spine's next node.
    Types::SortSubtree(*tree, [](const CNode* a, const CNode* b) { return a->m_label < b->m_label; });
    const CNode* first = tree->GetFirstChild();
    results.sorted = first->m_label == 1 && tree->GetSubtreeSize() == static_cast<std::size_t>(kNodes);
    // The middle node's half of the tree up to the root, a new leaf down there.
    CNode* const parent = middle->GetParent();
    CNode& leaf = tree->EmplaceChild(-1);
    Types::SwapSubtrees(*middle, leaf);
    results.swapped = middle->GetParent() == tree.get() && leaf.GetParent() == parent &&
                      tree->GetSubtreeSize() == static_cast<std::size_t>(kNodes + 1);
    tree.reset();
    results.liveAfterDestruction = CNode::s_live;
  });

  EXPECT_EQ(results.preorder, kNodes);
  EXPECT_EQ(results.postorder, kNodes);
  EXPECT_EQ(results.fullorder, 2 * kNodes);
  EXPECT_EQ(results.reversed, kNodes);
  EXPECT_EQ(results.lastOfPreorder, last);
  EXPECT_EQ(results.pair, shape.fromMiddle);
  EXPECT_EQ(results.wholeTree, upToTheMiddlesEnd) << "back from the middle's end to the root";
  EXPECT_EQ(results.height, deepestDepth);
  EXPECT_EQ(results.pathLength, deepestDepth);
  EXPECT_EQ(results.index, 0u);
  EXPECT_TRUE(results.pathLeadsBack);
  EXPECT_TRUE(results.sorted);
  EXPECT_TRUE(results.swapped);
  EXPECT_EQ(results.liveAfterDestruction, live) << "every node destroyed exactly once";
}
