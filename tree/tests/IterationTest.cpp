// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/DemoShape.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CNodeB;
using TestTree::Find;
using TestTree::LabelOf;
using TestTree::Labels;
using TestTree::Parse;

namespace {

constexpr int kNull = -1;

struct CDeepCase {
  int start;
  std::vector<int> yielded;
  int end;  // the node deep_end() stands on; kNull for the end of the whole tree
};

const CDeepCase kDeepCases[] = {
    {0, {0, 1, 3, 4, 2, 5, 6, 7, 8, 9}, kNull},
    {1, {1, 3, 4}, 2},
    {3, {3}, 4},  // a leaf with a later sibling yields itself alone
    {4, {4}, 2},
    {2, {2, 5, 6, 7}, 8},
    {7, {7}, 8},
    {8, {8}, 9},
    {9, {9}, kNull},  // the last part of the tree ends at null
};

}  // namespace

TEST_F(DemoShape, DeepIterationYieldsTheSubtreeInPreOrderAndStopsAfterIt) {
  for (const CDeepCase& c : kDeepCases) {
    SCOPED_TRACE(c.start);
    CNode& start = At(c.start);
    EXPECT_EQ(Labels(start.deep_begin(), start.deep_end()), c.yielded);
    EXPECT_EQ(LabelOf(*start.deep_end()), c.end);
    const CNode& constStart = start;
    EXPECT_EQ(Labels(constStart.deep_begin(), constStart.deep_end()), c.yielded);
  }
}

TEST_F(DemoShape, NextAfterChildIsTheNodeAfterTheChildsSubtree) {
  const struct {
    int parent, child, next;
  } cases[] = {{0, 1, 2}, {1, 3, 4}, {1, 4, 2}, {2, 7, 8}, {0, 9, kNull}, {0, 8, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    EXPECT_EQ(LabelOf(At(c.parent).NextAfterChild(&At(c.child))), c.next);
    EXPECT_EQ(LabelOf(ConstAt(c.parent).NextAfterChild(&ConstAt(c.child))), c.next);
  }
  // The last child of the last child of the root.
  auto tree = Parse("n0(n1 n2(n3 n4))");
  EXPECT_EQ(Find(*tree, 2)->NextAfterChild(Find(*tree, 4)), nullptr);
}

TEST(DeepIteration, StepOnTheEndOfTheTreeStaysThere) {
  CNode::deep_iterator end;
  ++end;
  EXPECT_EQ(*end, nullptr);
  EXPECT_EQ(*end++, nullptr);
}

// The labels of a typed walk; TNode is CNode or const CNode, for the mutable or const form.
template <class U, class TNode>
std::vector<int> TypedChildren(TNode& node) {
  return Labels(node.template typed_begin<U>(), node.template typed_end<U>());
}
template <class U, class TNode>
std::vector<int> TypedSubtree(TNode& node) {
  return Labels(node.template typed_deep_begin<U>(), node.template typed_deep_end<U>());
}

TEST_F(DemoShape, TypedIterationYieldsOnlyTheMatchingChildren) {
  const struct {
    int start;
    std::vector<int> a, b, any;
  } cases[] = {
      {0, {1, 8, 9}, {2}, {1, 2, 8, 9}},  // skips node 2, a CNodeB
      {1, {3}, {4}, {3, 4}},
      {2, {6}, {5}, {5, 6, 7}},
      {3, {}, {}, {}},  // a leaf: begin == end for every class
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    CNode& start = At(c.start);
    EXPECT_EQ(TypedChildren<CNodeA>(start), c.a);
    EXPECT_EQ(TypedChildren<CNodeB>(start), c.b);
    EXPECT_EQ(TypedChildren<CNode>(start), c.any);
    EXPECT_EQ(TypedChildren<CNodeA>(std::as_const(start)), c.a);
    EXPECT_EQ(TypedChildren<CNodeB>(std::as_const(start)), c.b);
  }
  EXPECT_TRUE(At(3).typed_begin<CNodeA>() == At(3).typed_end<CNodeA>());
}

TEST_F(DemoShape, TypedDeepIterationYieldsTheMatchingNodesOfTheSubtreeOnly) {
  const struct {
    int start;
    std::vector<int> a, b;
  } cases[] = {
      {0, {1, 3, 6, 8, 9}, {4, 2, 5}},  // pre-order: 4 before 2
      {1, {1, 3}, {4}},                 // the start itself takes part
      {2, {6}, {2, 5}},                 // stops at 8 although 8 and 9 match
      {4, {}, {4}},
      {7, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    CNode& start = At(c.start);
    EXPECT_EQ(TypedSubtree<CNodeA>(start), c.a);
    EXPECT_EQ(TypedSubtree<CNodeB>(start), c.b);
    EXPECT_EQ(TypedSubtree<CNodeA>(std::as_const(start)), c.a);
    EXPECT_EQ(TypedSubtree<CNodeB>(std::as_const(start)), c.b);
  }
  for (int label = 0; label <= 9; ++label) {
    CNode& start = At(label);
    EXPECT_EQ(TypedSubtree<CNode>(start), Labels(start.deep_begin(), start.deep_end()));
  }
}

TEST_F(DemoShape, TypedDeepIterationWhoseEndIsNeverMetEndsAtTheEndOfTheTree) {
  // Node 1 comes before node 2 in pre-order, so the walk from 2 never meets it.
  using iterator = CNode::typed_deep_iterator<CNodeA>;
  const iterator atNull{CNode::deep_iterator{}, CNode::deep_iterator{}};
  std::vector<int> labels;
  for (iterator it(At(2).deep_begin(), At(1).deep_begin()); it != atNull; ++it) {
    labels.push_back((*it)->m_label);
  }
  EXPECT_EQ(labels, (std::vector<int>{6, 8, 9}));
}

TEST(TypedIteration, DerivedClassesMatchTheirBase) {
  struct CNodeAA : CNodeA {
    using CNodeA::CNodeA;
  };
  CNode root(0);
  root.AddChild(new CNodeAA(1));
  root.AddChild(new CNodeB(2));
  root.AddChild(new CNodeA(3));
  EXPECT_EQ(TypedChildren<CNodeA>(root), (std::vector<int>{1, 3}));
  EXPECT_EQ(TypedSubtree<CNodeAA>(root), (std::vector<int>{1}));
}

namespace {

template <int K>
struct CKindA : CNodeA {
  using CNodeA::CNodeA;
};
template <int K>
struct CKindB : CNodeB {
  using CNodeB::CNodeB;
};

}  // namespace

// More classes than the typed walks' memo keeps, met in a random order that both finds and
// evicts them: every node must still be judged as its own dynamic cast judges it.
TEST(TypedIteration, ManyInterleavedClassesMatchExactlyAsTheirCastSays) {
  CNode root(0);
  using CMake = CNode* (*)(int);
  const CMake makers[] = {
      [](int l) -> CNode* { return new CKindA<1>(l); }, [](int l) -> CNode* { return new CKindB<1>(l); },
      [](int l) -> CNode* { return new CKindA<2>(l); }, [](int l) -> CNode* { return new CKindB<2>(l); },
      [](int l) -> CNode* { return new CKindA<3>(l); }, [](int l) -> CNode* { return new CNode(l); },
      [](int l) -> CNode* { return new CKindB<3>(l); }, [](int l) -> CNode* { return new CKindA<4>(l); },
  };
  std::vector<int> expectedA, expectedKindA2;
  CNode* parent = &root;
  std::minstd_rand random(7);
  for (int label = 1; label <= 300; ++label) {
    CNode* node = makers[random() % 8](label);
    (label % 3 == 0 ? root : *parent).AddChild(node);
    parent = node;
    if (dynamic_cast<CNodeA*>(node) != nullptr) {
      expectedA.push_back(label);
    }
    if (dynamic_cast<CKindA<2>*>(node) != nullptr) {
      expectedKindA2.push_back(label);
    }
  }
  std::vector<int> deepA = TypedSubtree<CNodeA>(root);
  std::sort(deepA.begin(), deepA.end());
  EXPECT_EQ(deepA, expectedA);
  std::vector<int> deepKindA2 = TypedSubtree<CKindA<2>>(std::as_const(root));
  std::sort(deepKindA2.begin(), deepKindA2.end());
  EXPECT_EQ(deepKindA2, expectedKindA2);
  for (CNode* child : root) {
    EXPECT_EQ(TypedChildren<CNodeA>(*child).size(),
              static_cast<std::size_t>(std::count_if(child->begin(), child->end(), [](CNode* n) {
                return dynamic_cast<CNodeA*>(n) != nullptr;
              })));
  }
}
