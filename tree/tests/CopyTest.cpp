// SPDX-License-Identifier: MIT
// Copying: every node by its own Clone(), in constant stack, cleanly when a Clone() fails,
// and with copies nested inside copies.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "tree/CloneUnique.h"
#include "tree/GenericTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CNodeB;
using TestTree::Describe;
using TestTree::Find;
using TestTree::Parse;

namespace {

// A node that also owns a tree of its own, which its copy constructor copies: a copy that
// starts while another is in progress.
class CNodeWithTree : public CNode {
 public:
  CNodeWithTree(int label, std::unique_ptr<CNode> own) : CNode(label), m_own(std::move(own)) {}
  CNodeWithTree(const CNodeWithTree& other) : CNode(other), m_own(other.m_own->Clone()) {}
  CNode* Clone() const override {
    CountClone();
    return new CNodeWithTree(*this);
  }
  std::unique_ptr<CNode> m_own;
};

// The tree with the member trees of its CNodeWithTree nodes, each in brackets after its node.
std::string DescribeWithMembers(const CNode& root) {
  std::string text = Describe(root);
  for (const CNode* node : root.subtree()) {
    if (const auto* withTree = dynamic_cast<const CNodeWithTree*>(node)) {
      text += " [" + std::to_string(node->m_label) + ": " + DescribeWithMembers(*withTree->m_own) + "]";
    }
  }
  return text;
}

// n0(a1(a3 b4(n11)) b2(b5 a6 n7(n12 ...)) a8), where n7 also owns the tree n20(a21(n22) b23).
std::unique_ptr<CNode> TreeWithAMemberTree() {
  auto tree = Parse("n0(a1(a3 b4(n11)) b2(b5 a6) a8)");
  auto withTree = std::make_unique<CNodeWithTree>(7, Parse("n20(a21(n22) b23)"));
  withTree->AddChild(new CNode(12));
  withTree->AddChild(new CNodeA(13));
  Find(*tree, 2)->AddChild(std::move(withTree));
  return tree;
}

}  // namespace

TEST(Copy, NodeClassesThatCopyATreeOfTheirOwnCopyBothTrees) {
  const auto tree = TreeWithAMemberTree();
  const std::unique_ptr<CNode> copy(tree->Clone());
  EXPECT_EQ(DescribeWithMembers(*copy), DescribeWithMembers(*tree));
  const auto* source = dynamic_cast<const CNodeWithTree*>(Find(*tree, 7));
  const auto* copied = dynamic_cast<const CNodeWithTree*>(Find(*copy, 7));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied->m_own.get(), source->m_own.get());
  EXPECT_EQ(copied->m_own->GetParent(), nullptr);
  EXPECT_EQ(copied->GetParent(), Find(*copy, 2));
  EXPECT_EQ(Find(*copy, 12)->GetParent(), copied);
  for (const CNode* node : copied->m_own->subtree()) {
    EXPECT_NE(node, source->m_own.get()) << "the member tree's nodes are copies too";
  }
}

// Clone() fails at its k-th call, for every k that a copy of the tree makes: the exception
// reaches the caller, the clones made so far (member trees' too) are gone, and the source is
// unchanged.
TEST(Copy, CloneUniqueReturnsAnOwnedCopyOfTheSourcesStaticType) {
  auto tree = Parse("n0(a1(a3 b4(n6)) b2)");
  const auto& one = dynamic_cast<const CNodeA&>(*Find(*tree, 1));
  const int live = CNode::s_live;
  std::unique_ptr<CNodeA> copy = Types::CloneUnique(one);
  static_assert(std::is_same_v<decltype(Types::CloneUnique(one)), std::unique_ptr<CNodeA>>);
  static_assert(std::is_same_v<decltype(Types::CloneUnique(*tree)), std::unique_ptr<CNode>>);
  EXPECT_EQ(Describe(*copy), "a1(a3 b4(n6))");
  EXPECT_TRUE(copy->IsRoot()) << "a copy of a node with a parent is a root";
  EXPECT_EQ(CNode::s_live, live + 4);
  EXPECT_EQ(Describe(*Types::CloneUnique(*tree)), "n0(a1(a3 b4(n6)) b2)");

  // A failed copy leaves nothing behind, and the source as it was.
  CNode::s_clonesLeft = 2;
  EXPECT_THROW(static_cast<void>(Types::CloneUnique(*tree)), std::runtime_error);
  CNode::s_clonesLeft = -1;
  EXPECT_EQ(CNode::s_live, live + 4);
  EXPECT_EQ(Describe(*tree), "n0(a1(a3 b4(n6)) b2)");
}

TEST(Copy, CopyThatFailsPartWayLeaksNothing) {
  const auto tree = TreeWithAMemberTree();
  const std::string shape = DescribeWithMembers(*tree);
  const int live = CNode::s_live;
  int k = 0;
  for (;; ++k) {
    CNode::s_clonesLeft = k;
    try {
      std::unique_ptr<CNode> copy(tree->Clone());
      CNode::s_clonesLeft = -1;
      EXPECT_EQ(DescribeWithMembers(*copy), shape);
      break;
    } catch (const std::runtime_error&) {
      CNode::s_clonesLeft = -1;
    }
    EXPECT_EQ(CNode::s_live, live) << "after a failure at clone " << k;
    EXPECT_EQ(DescribeWithMembers(*tree), shape);
  }
  EXPECT_EQ(k, 16) << "one Clone() per node copied, member trees' nodes included";
}

// The top's children are linked into the copy as each is made: a failure after some of them
// (and among the grandchildren of a later one) must take those out of the copy and destroy
// them too, at every point of the walk.
TEST(Copy, WideCopyThatFailsPartWayLeaksNothing) {
  auto tree = Parse("n0");
  for (int label = 1; label <= 200; ++label) {
    CNode* const child = label % 2 == 0 ? static_cast<CNode*>(new CNodeA(label)) : new CNodeB(label);
    tree->AddChild(child);
    if (label % 50 == 0) {
      child->AddChild(Parse("n1000(a1001 b1002)"));
    }
  }
  const std::string shape = Describe(*tree);
  const int live = CNode::s_live;
  for (const int k : {0, 1, 2, 49, 50, 51, 52, 53, 54, 120, 199, 200, 210, 212}) {
    SCOPED_TRACE(k);
    CNode::s_clonesLeft = k;
    EXPECT_THROW(std::unique_ptr<CNode>(tree->Clone()), std::runtime_error);
    CNode::s_clonesLeft = -1;
    EXPECT_EQ(CNode::s_live, live);
    EXPECT_EQ(Describe(*tree), shape);
  }
  CNode::s_clonesLeft = 213;  // one Clone() per node, the top's among them: enough for all
  const std::unique_ptr<CNode> copy(tree->Clone());
  CNode::s_clonesLeft = -1;
  EXPECT_EQ(Describe(*copy), shape);
  EXPECT_EQ(copy->GetChildCount(), 200U);
  for (const CNode* child : *copy) {
    EXPECT_EQ(child->GetParent(), copy.get());
  }
}

TEST(Copy, CloneThatDoesNotCopyTheTreePartYieldsANodeWithoutChildren) {
  class CForgetful : public CNode {
   public:
    using CNode::CNode;
    CNode* Clone() const override { return new CForgetful(m_label); }
  };
  auto tree = Parse("n0(a1 b2)");
  auto forgetful = std::make_unique<CForgetful>(3);
  forgetful->AddChild(Parse("a4(b5)"));
  Find(*tree, 1)->AddChild(std::move(forgetful));
  const int live = CNode::s_live;

  std::unique_ptr<CNode> copy(tree->Clone());
  EXPECT_EQ(Describe(*copy), "n0(a1(n3) b2)");
  EXPECT_EQ(CNode::s_live, live + 4) << "the clones made for the forgetful node's children are gone";
}

TEST(CopyDeathTest, CloneMustReturnANewRootOfTheSourcesClass) {
#if !GENERICTREE_CHECKS
  GTEST_SKIP() << "checked in debug and hardened builds";
#else
  struct CForgotToOverride : CNodeA {
    using CNodeA::CNodeA;
  };
  struct CReturnsNull : CNode {
    using CNode::CNode;
    CNode* Clone() const override { return nullptr; }
  };
  // A shared prototype, which is somebody's child already.
  static CNode* prototype = nullptr;
  struct CReturnsThePrototype : CNode {
    using CNode::CNode;
    CNode* Clone() const override { return prototype; }
  };
  auto forgot = Parse("n0(a1)");
  Find(*forgot, 1)->AddChild(new CForgotToOverride(2));
  // The class by its demangled name, the test's own scope and all.
  EXPECT_EXIT(std::unique_ptr<CNode>(forgot->Clone()), ::testing::KilledBySignal(SIGABRT),
              "Clone: returned an object of another class.*for a .*TestBody\\(\\)::CForgotToOverride");
  auto null = Parse("n0");
  null->AddChild(new CReturnsNull(1));
  EXPECT_EXIT(std::unique_ptr<CNode>(null->Clone()), ::testing::KilledBySignal(SIGABRT),
              "Clone: returned null, for a .*TestBody\\(\\)::CReturnsNull");
  auto shared = Parse("n0");
  prototype = new CReturnsThePrototype(1);
  shared->AddChild(prototype);
  EXPECT_EXIT(std::unique_ptr<CNode>(shared->Clone()), ::testing::KilledBySignal(SIGABRT),
              "Clone: returned a node that has a parent \\(a shared prototype\\?\\), for a .*CReturnsThePrototype");
#endif
}

// A Clone() that ignores the tree part, after a sibling whose copy is finished with its own
// children: only the forgetful node's pending clones are dropped, not its sibling's.
TEST(Copy, CloneThatDoesNotCopyTheTreePartAfterAFinishedSiblingDropsOnlyItsOwnChildren) {
  class CForgetful : public CNode {
   public:
    using CNode::CNode;
    CNode* Clone() const override { return new CForgetful(m_label); }
  };
  auto tree = Parse("n0(a1(b4 b5) n2)");
  auto forgetful = std::make_unique<CForgetful>(3);
  forgetful->AddChild(Parse("a6(b7)"));
  forgetful->AddChild(Parse("a8"));
  tree->AddChild(std::move(forgetful));
  const int live = CNode::s_live;

  std::unique_ptr<CNode> copy(tree->Clone());
  EXPECT_EQ(Describe(*copy), "n0(a1(b4 b5) n2 n3)");
  EXPECT_EQ(CNode::s_live, live + 6);
}
