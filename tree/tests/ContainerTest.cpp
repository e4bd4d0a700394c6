// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::Describe;
using TestTree::Find;
using TestTree::Labels;
using TestTree::Parse;

namespace {

// A node's links (parent, first and last child, next and previous sibling) and its 32-bit
// child count take 44 bytes on a 64-bit machine, and a node class's first member of 4 bytes
// fills the padding after them: with its virtual table pointer, a node with an int is 56
// bytes, which glibc's malloc serves from a 64-byte chunk.
struct CIntNode : Types::CGenericTree<CIntNode> {
  virtual ~CIntNode() = default;
  CIntNode* Clone() const override { return new CIntNode(*this); }
  int m_value = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(CIntNode) == (GENERICTREE_CHECKS ? 64 : 56));  // a serial in checking builds

}  // namespace

static_assert(!std::is_copy_assignable_v<CNode>, "copy assignment would free every child twice");
static_assert(std::is_copy_constructible_v<CNode>);

TEST(Container, NewNodeIsAnEmptyRoot) {
  CNode node(0);
  EXPECT_EQ(node.begin(), node.end());
  EXPECT_EQ(node.GetChildCount(), 0u);
  EXPECT_EQ(node.GetParent(), nullptr);
}

TEST(Container, ChildrenComeBackInAppendOrderLinkedToTheirParent) {
  CNode root(0);
  std::vector<CNode*> added;
  for (int label : {3, 1, 2}) {
    added.push_back(new CNode(label));
    root.AddChild(added.back());
  }
  EXPECT_EQ(Labels(root.begin(), root.end()), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(root.GetChildCount(), 3u);
  for (CNode* child : added) {
    EXPECT_EQ(child->GetParent(), &root);
  }
  const CNode& constRoot = root;
  EXPECT_EQ(Labels(constRoot.begin(), constRoot.end()), (std::vector<int>{3, 1, 2}));
}

TEST(Container, AddChildTakesAUniquePtr) {
  CNode root(0);
  auto child = std::make_unique<CNode>(1);
  CNode* raw = child.get();
  root.AddChild(std::move(child));
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(raw->GetParent(), &root);
  EXPECT_EQ(*root.begin(), raw);
}

TEST(Container, CopyIsARootWhoseChildrenPointToTheCopy) {
  auto tree = Parse("n0(a1(a3 b4) b2(b5))");
  CNode* source = Find(*tree, 1);
  std::unique_ptr<CNode> copy(source->Clone());

  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(Describe(*copy), "a1(a3 b4)");
  for (CNode* child : *copy) {
    EXPECT_EQ(child->GetParent(), copy.get());
    EXPECT_NE(child, *source->begin());
  }
  EXPECT_EQ(Describe(*tree), "n0(a1(a3 b4) b2(b5))") << "the source is unchanged";
  EXPECT_EQ(source->GetParent(), tree.get());
}

TEST(Container, DestroyingTheHeadDestroysEveryNodeOnceEachSubtreeBeforeItsParent) {
  auto tree = Parse("n0(n1(n3 n4) n2(n5 n6(n10) n7) n8 n9)");
  std::map<const void*, int> labelAt;
  for (int label : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    labelAt[dynamic_cast<const void*>(Find(*tree, label))] = label;
  }
  std::vector<int> destroyed;
  std::vector<const void*> released;
  CNode::s_destroyed = &destroyed;
  CNode::s_released = &released;
  const int before = CNode::s_live;
  tree.reset();
  CNode::s_destroyed = nullptr;
  CNode::s_released = nullptr;

  EXPECT_EQ(CNode::s_live, before - 11);
  // Storage goes in post-order: every subtree before its parent, siblings first to last.
  std::vector<int> releasedLabels;
  for (const void* storage : released) {
    releasedLabels.push_back(labelAt.at(storage));
  }
  EXPECT_EQ(releasedLabels, (std::vector<int>{3, 4, 1, 5, 10, 6, 7, 2, 8, 9, 0}));
  // The head's destructor runs first, before its base part dismantles the tree below it;
  // every other node's destructor runs when its own children are gone.
  EXPECT_EQ(destroyed, (std::vector<int>{0, 3, 4, 1, 5, 10, 6, 7, 2, 8, 9}));
}

TEST(Container, DetachedChildIsARootThatCanBeAttachedElsewhere) {
  auto tree = Parse("n0(a1(a3 b4) b2(b5) a8)");
  CNode* child = Find(*tree, 1);
  std::unique_ptr<CNode> detached = tree->DetachChild(child);

  EXPECT_EQ(detached.get(), child);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(Describe(*tree), "n0(b2(b5) a8)");
  EXPECT_EQ(Labels(tree->deep_begin(), tree->deep_end()), (std::vector<int>{0, 2, 5, 8}));
  EXPECT_EQ(Labels(child->deep_begin(), child->deep_end()), (std::vector<int>{1, 3, 4}));

  CNode* five = Find(*tree, 5);
  five->AddChild(std::move(detached));
  EXPECT_EQ(Describe(*tree), "n0(b2(b5(a1(a3 b4))) a8)");
  EXPECT_EQ(child->GetParent(), five);
  EXPECT_EQ(Labels(tree->deep_begin(), tree->deep_end()), (std::vector<int>{0, 2, 5, 1, 3, 4, 8}));
  EXPECT_EQ(Labels(tree->typed_deep_begin<TestTree::CNodeA>(), tree->typed_deep_end<TestTree::CNodeA>()),
            (std::vector<int>{1, 3, 8}));
  EXPECT_EQ(Labels(child->deep_begin(), child->deep_end()), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(*child->deep_end(), Find(*tree, 8));

  // The last child out: the list's end moves, the walks follow.
  std::unique_ptr<CNode> last = tree->DetachChild(Find(*tree, 8));
  EXPECT_EQ(Labels(child->deep_begin(), child->deep_end()), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(*child->deep_end(), nullptr);
}

namespace {

// A node class that declares its move constructor, and one that does not (only a destructor,
// as every node class has), whose moves are copies.
struct CMovable : Types::CGenericTree<CMovable> {
  explicit CMovable(int label) : m_label(label) {}
  CMovable(const CMovable&) = default;
  CMovable(CMovable&&) = default;
  virtual ~CMovable() = default;
  CMovable* Clone() const override { return new CMovable(*this); }
  int m_label;
};

}  // namespace

TEST(Container, MovingANodeTakesItsChildrenWhenItsClassMovesAndCopiesOtherwise) {
  CMovable from(0);
  CMovable& child = from.EmplaceChild(1);
  child.EmplaceChild(2);
  CMovable to(std::move(from));
  EXPECT_TRUE(from.IsLeaf());
  ASSERT_EQ(to.GetChildCount(), 1u);
  EXPECT_EQ(to.GetFirstChild(), &child) << "the same child, not a copy";
  EXPECT_EQ(child.GetParent(), &to);
  EXPECT_TRUE(to.IsRoot());

  auto copied = Parse("n0(n1)");
  CNode copy(std::move(*copied));
  EXPECT_EQ(Describe(*copied), "n0(n1)") << "no move constructor: the source keeps its children";
  EXPECT_EQ(Describe(copy), "n0(n1)");
  EXPECT_NE(copy.GetFirstChild(), copied->GetFirstChild());
}
