// SPDX-License-Identifier: MIT
// Equal and Mismatch: two subtrees compared in pre-order, in lockstep.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "tree/Compare.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::Find;
using TestTree::LabelOf;
using TestTree::Parse;

namespace {

// Nodes in the same place are equal when they have the same class and label.
bool SameNode(const CNode& a, const CNode& b) { return typeid(a) == typeid(b) && a.m_label == b.m_label; }

}  // namespace

TEST(Compare, MismatchReturnsTheFirstPairThatDiffersInPreorder) {
  constexpr int kNone = -1;
  const struct {
    const char* name;
    const char* a;
    const char* b;
    int left, right;  // the labels of the pair returned; kNone for null
    int calls;        // of the comparison, up to the first difference
  } cases[] = {
      {"a leaf and itself", "n0", "n0", kNone, kNone, 1},
      {"the same tree", "n0(a1(a3 b4) b2)", "n0(a1(a3 b4) b2)", kNone, kNone, 5},
      {"the roots differ", "n0(a1)", "n5(a1)", 0, 5, 1},
      {"a deep node differs", "n0(a1(a3 b4) b2)", "n0(a1(a3 b9) b2)", 4, 9, 4},
      {"a class differs", "n0(a1 b2)", "n0(b1 b2)", 1, 1, 2},
      {"a has a child that b lacks", "n0(a1(a3) b2)", "n0(a1 b2)", 3, kNone, 2},
      {"b has a child that a lacks", "n0(a1 b2)", "n0(a1(a3) b2)", kNone, 3, 2},
      {"a has a sibling that b lacks", "n0(a1 b2 a5)", "n0(a1 b2)", 5, kNone, 3},
      {"b has a sibling that a lacks, deep", "n0(a1(a3) b2)", "n0(a1(a3 b4) b2)", kNone, 4, 3},
      {"b has a sibling that a lacks, after a climb", "n0(a1(a3(n6)))", "n0(a1(a3(n6)) b2)", kNone, 2, 4},
      {"unequal nodes before the shapes part", "n0(a1(a3) b2)", "n0(a7 b2)", 1, 7, 2},
      {"the shapes part before unequal nodes", "n0(a1(a3) b2)", "n0(a1 b9)", 3, kNone, 2},
      {"a first child against a later sibling", "n0(a1(a3) b2)", "n0(a1 b2(a3))", 3, kNone, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = Parse(c.a);
    const auto b = Parse(c.b);
    int calls = 0;
    const auto counting = [&](const CNode& x, const CNode& y) {
      ++calls;
      return SameNode(x, y);
    };
    const auto [left, right] = Types::Mismatch(*a, *b, counting);
    EXPECT_EQ(LabelOf(left), c.left);
    EXPECT_EQ(LabelOf(right), c.right);
    EXPECT_EQ(calls, c.calls);
    if (left != nullptr) {
      EXPECT_EQ(left->GetRoot(), a.get()) << "the left node is a's";
    }
    if (right != nullptr) {
      EXPECT_EQ(right->GetRoot(), b.get()) << "the right node is b's";
    }
    EXPECT_EQ(Types::Equal(*a, *b, SameNode), c.left == kNone && c.right == kNone);
  }
}

TEST(Compare, OnlyTheSubtreesOfTheTwoNodesAreCompared) {
  const auto a = Parse("n0(a1(a3 b4) b2)");
  const auto b = Parse("n9(a5 a1(a3 b4))");
  EXPECT_TRUE(Types::Equal(*Find(*a, 1), *Find(*b, 1), SameNode)) << "their siblings and parents differ";
  EXPECT_FALSE(Types::Equal(*a, *b, SameNode));
  const CNode& node = *Find(*a, 3);
  EXPECT_TRUE(Types::Equal(node, node, SameNode));
  // Any callable: here a plain function compares labels alone, so the classes may differ.
  const auto relabelled = Parse("a0(b1(b3 a4) a2)");
  EXPECT_TRUE(Types::Equal(*a, *relabelled, +[](const CNode& x, const CNode& y) { return x.m_label == y.m_label; }));
}
