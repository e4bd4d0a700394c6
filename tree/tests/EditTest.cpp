// SPDX-License-Identifier: MIT
// Inserting, emplacing, erasing, moving and sorting children (a range of them, and every
// level of a subtree), and what each keeps valid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/SortSubtree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CNodeB;
using TestTree::Describe;
using TestTree::Find;
using TestTree::Labels;
using TestTree::Parse;

TEST(Edit, InsertChildPutsTheChildBeforeItsPositionAndReturnsIt) {
  const struct {
    const char* name;
    int before;  // the label of the child at the position; -1 for end()
    const char* expected;
  } cases[] = {
      {"begin() prepends", 1, "n0(a9 a1 a2 a3)"},
      {"a middle position", 2, "n0(a1 a9 a2 a3)"},
      {"end() appends", -1, "n0(a1 a2 a3 a9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool owned : {false, true}) {
      auto tree = Parse("n0(a1 a2 a3)");
      const auto position = c.before < 0 ? tree->end() : tree->PositionOf(Find(*tree, c.before));
      auto child = std::make_unique<CNodeA>(9);
      CNode* raw = child.get();
      const CNode::iterator inserted =
          owned ? tree->InsertChild(position, std::move(child)) : tree->InsertChild(position, child.release());
      EXPECT_EQ(*inserted, raw);
      EXPECT_EQ(raw->GetParent(), tree.get());
      EXPECT_EQ(Describe(*tree), c.expected);
      EXPECT_EQ(Labels(tree->subtree()).size(), 5u);
    }
  }
  // Before a node, through its parent.
  auto tree = Parse("n0(a1(a2 a3))");
  CNode* three = Find(*tree, 3);
  three->GetParent()->InsertChild(three->GetParent()->PositionOf(three), std::make_unique<CNodeB>(4));
  EXPECT_EQ(Describe(*tree), "n0(a1(a2 b4 a3))");
}

TEST(Edit, EmplaceChildBuildsTheNodeInPlaceAndAppendsIt) {
  auto tree = Parse("n0(a1)");
  CNodeB& added = tree->EmplaceChild<CNodeB>(7);
  CNode& plain = tree->EmplaceChild(8);
  EXPECT_EQ(Describe(*tree), "n0(a1 b7 n8)");
  EXPECT_EQ(added.GetParent(), tree.get());
  EXPECT_EQ(&plain, tree->GetLastChild());

  struct CThrows : CNode {
    explicit CThrows(int label) : CNode(label) { throw std::runtime_error("constructor failed"); }
  };
  const int live = CNode::s_live;
  EXPECT_THROW(tree->EmplaceChild<CThrows>(9), std::runtime_error);
  EXPECT_EQ(CNode::s_live, live);
  EXPECT_EQ(Describe(*tree), "n0(a1 b7 n8)") << "a failed emplace changes nothing";
}

TEST(Edit, ErasingDestroysTheChildsSubtreeAndKeepsEveryOtherIteratorValid) {
  auto tree = Parse("n0(a1(n5 n6) b2 a3(n7(n8)) b4)");
  const int live = CNode::s_live;
  // Iterators to the children that stay, and a deep walk standing on one of them.
  const auto first = tree->PositionOf(Find(*tree, 1));
  const auto fourth = tree->PositionOf(Find(*tree, 4));
  auto deep = Find(*tree, 1)->subtree().begin();
  ++deep;  // on n5

  for (auto it = tree->begin(); it != tree->end();) {
    it = dynamic_cast<CNodeA*>(*it) != nullptr && (*it)->m_label == 3 ? tree->EraseChild(it) : std::next(it);
  }
  EXPECT_EQ(Describe(*tree), "n0(a1(n5 n6) b2 b4)");
  EXPECT_EQ(CNode::s_live, live - 3) << "a3, n7 and n8 are gone";
  EXPECT_EQ(*first, Find(*tree, 1));
  EXPECT_EQ(Labels(first, tree->end()), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Labels(std::prev(fourth), std::next(fourth)), (std::vector<int>{2, 4}));
  EXPECT_EQ(Labels(deep, decltype(deep){}), (std::vector<int>{5, 6}));

  EXPECT_EQ(tree->EraseChildrenIf([](const CNode* child) { return dynamic_cast<const CNodeB*>(child) != nullptr; }), 2u);
  EXPECT_EQ(Describe(*tree), "n0(a1(n5 n6))");
  EXPECT_EQ(tree->EraseChildrenIf([](const CNode*) { return false; }), 0u);
  Find(*tree, 1)->ClearChildren();
  EXPECT_EQ(Describe(*tree), "n0(a1)");
  EXPECT_EQ(CNode::s_live, live - 7);
  EXPECT_EQ(tree->EraseChild(tree->begin()), tree->end());
  EXPECT_TRUE(tree->IsLeaf());
}

TEST(Edit, MoveChildRelinksTheSubtreeWithoutCopying) {
  const struct {
    const char* name;
    int node, parent, before;  // before: the label at the position, -1 for end()
    const char* tree;           // and, below, the other tree
    const char* other;
  } cases[] = {
      {"to the front of its own list", 3, 0, 1, "n0(a3(n5) a1 b2)", "n10(n11)"},
      {"before itself: no change", 2, 0, 2, "n0(a1 b2 a3(n5))", "n10(n11)"},
      {"before its next sibling: no change", 1, 0, 2, "n0(a1 b2 a3(n5))", "n10(n11)"},
      {"to the end of its own list", 1, 0, -1, "n0(b2 a3(n5) a1)", "n10(n11)"},
      {"down into a sibling's subtree", 2, 5, -1, "n0(a1 a3(n5(b2)))", "n10(n11)"},
      {"up to its grandparent", 5, 0, 1, "n0(n5 a1 b2 a3)", "n10(n11)"},
      {"into another tree", 3, 10, 11, "n0(a1 b2)", "n10(a3(n5) n11)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Parse("n0(a1 b2 a3(n5))");
    auto other = Parse("n10(n11)");
    const int live = CNode::s_live;
    CNode* node = Find(*tree, c.node);
    CNode* parent = c.parent >= 10 ? Find(*other, c.parent) : Find(*tree, c.parent);
    const auto position = c.before < 0 ? parent->end() : parent->PositionOf(c.before >= 10 ? Find(*other, c.before) : Find(*tree, c.before));
    const CNode::iterator before = node->GetParent()->PositionOf(node);
    CNode* const oldParent = node->GetParent();
    const std::vector<int> followers = Labels(std::next(before), oldParent->end());

    parent->MoveChild(position, node);
    EXPECT_EQ(Describe(*tree), c.tree);
    EXPECT_EQ(Describe(*other), c.other);
    EXPECT_EQ(CNode::s_live, live) << "nothing copied or destroyed";
    EXPECT_EQ(node->GetParent(), parent);
    EXPECT_EQ(*before, node) << "an iterator to the moved node stays valid";
    if (parent == oldParent) {
      EXPECT_EQ(Labels(std::next(before), parent->end()), Labels(std::next(parent->PositionOf(node)), parent->end()))
          << "moved within its list, it steps on to its new next sibling";
    } else {
      EXPECT_EQ(Labels(std::next(before), oldParent->end()), followers)
          << "moved away, it steps on to the children that followed it";
    }
    EXPECT_EQ(Labels(tree->subtree()).size() + Labels(other->subtree()).size(), 7u);
  }
}

TEST(Edit, SortChildrenIsStableAndKeepsIteratorsOnTheirNodes) {
  auto tree = Parse("n0(b5 a3 b1 a4(n9) b3 a1)");
  const auto onFour = tree->PositionOf(Find(*tree, 4));
  tree->SortChildren([](const CNode* a, const CNode* b) { return a->m_label < b->m_label; });
  EXPECT_EQ(Describe(*tree), "n0(b1 a1 a3 b3 a4(n9) b5)") << "equal labels keep their order";
  EXPECT_EQ(*onFour, Find(*tree, 4));
  EXPECT_EQ(Labels(onFour, tree->end()), (std::vector<int>{4, 5}));
  EXPECT_EQ(Labels(tree->subtree()), (std::vector<int>{0, 1, 1, 3, 3, 4, 9, 5}));
}

TEST(Edit, RangeAlgorithmsReturnIteratorsIntoTheTree) {
  auto tree = Parse("n0(a1(n5) b2)");
#ifdef __cpp_lib_ranges  // libc++ 14 has the range concepts but none of the algorithms
  const auto found = std::ranges::find_if(tree->subtree(), [](const CNode* n) { return n->m_label == 5; });
  EXPECT_EQ(*found, Find(*tree, 5));
  // clang 14 cannot compile libstdc++ 12's range adaptors at all (their view_interface
  // base), whatever the range; newer compilers can.
#if !defined(__clang__) || __clang_major__ >= 15
  auto reversed = tree->children() | std::views::reverse;
  EXPECT_EQ(Labels(reversed.begin(), reversed.end()), (std::vector<int>{2, 1}));
#endif
#endif
  const auto children = tree->children();
  EXPECT_EQ(Labels(std::make_reverse_iterator(children.end()), std::make_reverse_iterator(children.begin())),
            (std::vector<int>{2, 1}));
  EXPECT_EQ((*std::prev(std::as_const(*tree).end()))->m_label, 2);
  EXPECT_EQ(std::ranges::size(tree->children()), 2u);
}

namespace {

// The children of `node`, walked forwards and checked against a walk backwards, the count and
// each child's parent link: a relinking that loses or crosses a link shows here.
std::vector<CNode*> CheckedChildren(CNode& node) {
  std::vector<CNode*> forwards(node.begin(), node.end());
  std::vector<CNode*> backwards;
  for (CNode* child = node.GetLastChild(); child != nullptr; child = child->GetPrevSibling()) {
    backwards.insert(backwards.begin(), child);
    EXPECT_EQ(child->GetParent(), &node);
  }
  EXPECT_EQ(forwards, backwards);
  EXPECT_EQ(node.GetChildCount(), forwards.size());
  return forwards;
}

}  // namespace

// The sort against std::stable_sort on lists with many equal keys, and a comparison that
// throws at each of its calls in turn: every child is still there, linked both ways.
TEST(Edit, SortChildrenMatchesAStableSortAndLosesNoChildWhenTheComparisonThrows) {
  std::mt19937 random(7);
  for (int size : {0, 1, 2, 3, 5, 8, 33, 200}) {
    SCOPED_TRACE(size);
    CNode parent(0);
    for (int i = 0; i < size; ++i) {
      parent.EmplaceChild(static_cast<int>(random() % (size / 3 + 1)));
    }
    std::vector<CNode*> expected = CheckedChildren(parent);
    const std::vector<CNode*> before = expected;
    const auto byLabel = [](const CNode* a, const CNode* b) { return a->m_label < b->m_label; };
    std::stable_sort(expected.begin(), expected.end(), byLabel);

    const auto restore = [&] {
      for (CNode* child : before) {
        parent.MoveChild(parent.end(), child);
      }
    };
    for (int throwAt = 0;; ++throwAt) {
      restore();
      int calls = 0;
      try {
        parent.SortChildren([&](const CNode* a, const CNode* b) {
          if (calls++ == throwAt) {
            throw std::runtime_error("comparison failed");
          }
          return byLabel(a, b);
        });
      } catch (const std::runtime_error&) {
        std::vector<CNode*> after = CheckedChildren(parent);
        std::sort(after.begin(), after.end());
        std::vector<CNode*> all = before;
        std::sort(all.begin(), all.end());
        ASSERT_EQ(after, all) << "after a throw at comparison " << throwAt;
        continue;
      }
      break;  // no comparison threw: this sort ran to its end
    }
    EXPECT_EQ(CheckedChildren(parent), expected);
  }
}

namespace {

bool ByLabel(const CNode* a, const CNode* b) { return a->m_label < b->m_label; }

}  // namespace

// A range of the children sorted alone, stably, between the children before and after it.
TEST(Edit, SortChildrenOfARangeSortsItAloneStably) {
  const struct {
    std::ptrdiff_t first, last;  // [first, last) as indices; 6 is end()
    const char* expected;
  } cases[] = {
      {1, 4, "n0(b5 b1 a3 a4(n9) b3 a1)"},
      {0, 6, "n0(b1 a1 a3 b3 a4(n9) b5)"},  // all of them: as SortChildren(compare)
      {0, 3, "n0(b1 a3 b5 a4(n9) b3 a1)"},
      {3, 6, "n0(b5 a3 b1 a1 b3 a4(n9))"},
      {4, 6, "n0(b5 a3 b1 a4(n9) a1 b3)"},
      {3, 4, "n0(b5 a3 b1 a4(n9) b3 a1)"},  // one child
      {2, 2, "n0(b5 a3 b1 a4(n9) b3 a1)"},  // none
      {6, 6, "n0(b5 a3 b1 a4(n9) b3 a1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.last));
    auto tree = Parse("n0(b5 a3 b1 a4(n9) b3 a1)");
    const auto last = std::next(tree->begin(), c.last);
    const auto onFour = tree->PositionOf(Find(*tree, 4));
    tree->SortChildren(std::next(tree->begin(), c.first), last, ByLabel);
    EXPECT_EQ(Describe(*tree), c.expected);
    EXPECT_EQ(*onFour, Find(*tree, 4)) << "an iterator keeps its node";
    EXPECT_EQ(std::distance(tree->begin(), last), c.last) << "the child after the range keeps its place";
  }
}

// A comparison that throws at each of its calls in turn, sorting the middle of a list: every
// child is still there, linked both ways, and those outside the range have not moved.
TEST(Edit, SortChildrenOfARangeLosesNoChildWhenTheComparisonThrows) {
  std::mt19937 random(11);
  CNode parent(0);
  for (int i = 0; i < 40; ++i) {
    parent.EmplaceChild(static_cast<int>(random() % 9));
  }
  const std::vector<CNode*> before = CheckedChildren(parent);
  std::vector<CNode*> expected = before;
  std::stable_sort(expected.begin() + 5, expected.end() - 7, ByLabel);
  for (int throwAt = 0;; ++throwAt) {
    for (CNode* child : before) {
      parent.MoveChild(parent.end(), child);
    }
    int calls = 0;
    try {
      parent.SortChildren(parent.PositionOf(before[5]), parent.PositionOf(before[33]), [&](const CNode* a, const CNode* b) {
        if (calls++ == throwAt) {
          throw std::runtime_error("comparison failed");
        }
        return ByLabel(a, b);
      });
    } catch (const std::runtime_error&) {
      std::vector<CNode*> after = CheckedChildren(parent);
      ASSERT_EQ(after.size(), before.size());
      EXPECT_TRUE(std::equal(after.begin(), after.begin() + 5, before.begin())) << "throw at " << throwAt;
      EXPECT_TRUE(std::equal(after.end() - 7, after.end(), before.end() - 7)) << "throw at " << throwAt;
      std::sort(after.begin() + 5, after.end() - 7);
      std::vector<CNode*> range(before.begin() + 5, before.end() - 7);
      std::sort(range.begin(), range.end());
      ASSERT_TRUE(std::equal(range.begin(), range.end(), after.begin() + 5)) << "throw at " << throwAt;
      continue;
    }
    break;
  }
  EXPECT_EQ(CheckedChildren(parent), expected);
}

TEST(Edit, SortSubtreeSortsTheChildrenOfEveryNodeBelowIt) {
  auto tree = Parse("n0(n3(b9 n2 a5) b2 a2(n8 n7(b1 a1 n0)) n1)");
  Types::SortSubtree(*Find(*tree, 7), ByLabel);
  EXPECT_EQ(Describe(*tree), "n0(n3(b9 n2 a5) b2 a2(n8 n7(n0 b1 a1)) n1)") << "that subtree only";
  CNode* const three = Find(*tree, 3);
  Types::SortSubtree(*tree, ByLabel);
  EXPECT_EQ(Describe(*tree), "n0(n1 b2 a2(n7(n0 b1 a1) n8) n3(n2 a5 b9))") << "every level, each list stably";
  EXPECT_EQ(Find(*tree, 3), three) << "sorted on the links: the same nodes";
  Types::SortSubtree(*Find(*tree, 9), ByLabel);
  EXPECT_EQ(Describe(*tree), "n0(n1 b2 a2(n7(n0 b1 a1) n8) n3(n2 a5 b9))") << "a leaf: nothing";

  // A comparison that throws leaves every node in the tree, under its parent.
  auto other = Parse("n0(n3(n9 n2 n5) n2 n2(n8 n7(n1 n1 n0)) n1)");
  int calls = 0;
  EXPECT_THROW(Types::SortSubtree(*other,
                                  [&](const CNode* a, const CNode* b) {
                                    if (++calls == 6) {
                                      throw std::runtime_error("comparison failed");
                                    }
                                    return ByLabel(a, b);
                                  }),
               std::runtime_error);
  EXPECT_EQ(other->GetSubtreeSize(), 13u);
  EXPECT_EQ(Find(*other, 7)->GetChildCount(), 3u);
  EXPECT_EQ(CheckedChildren(*other).size(), 4u);
}

// The body of a loop over the children may detach the child it stands on or move it to
// another node: the loop goes on with the child that followed it.
TEST(Edit, ALoopMayDetachOrMoveAwayTheChildItStandsOn) {
  auto tree = Parse("n0(a1(n5) b2 a3 b4)");
  auto other = Parse("n9");
  std::vector<std::unique_ptr<CNode>> detached;
  std::vector<int> seen;
  for (CNode* child : tree->children()) {
    seen.push_back(child->m_label);
    if (child->m_label % 2 == 0) {
      detached.push_back(tree->DetachChild(child));
    } else {
      other->MoveChild(other->end(), child);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(tree->IsLeaf());
  EXPECT_EQ(Describe(*other), "n9(a1(n5) a3)");
  EXPECT_EQ(detached.size(), 2u);
}

// Exactly the edits docs/invalidation.md lets a loop over the children make on meeting n2 of
// n0(n1 n2(n7 n8) n3 n4 n5): those that take n2 out go on with n3, the child that followed
// it, while n3 is still there; those that leave n2 in the list step from it afresh. (Taking
// n3 out with it stops the program: MisuseTest.cpp.)
TEST(Edit, ALoopOverTheChildrenGoesOnWithTheChildThatFollowedTheOneItStandsOn) {
  using CKept = std::vector<std::unique_ptr<CNode>>;  // what the bodies take out, alive
  using CBody = void (*)(CNode& tree, CNode& other, CNode& child, CKept& kept);
  const struct {
    const char* name;
    CBody body;
    std::vector<int> seen;
    const char* after;
  } cases[] = {
      {"detach it", [](CNode& t, CNode&, CNode& c, CKept& kept) { kept.push_back(t.DetachChild(&c)); },
       {1, 2, 3, 4, 5}, "n0(n1 n3 n4 n5)"},
      {"move it to another node", [](CNode&, CNode& o, CNode& c, CKept&) { o.MoveChild(o.end(), &c); },
       {1, 2, 3, 4, 5}, "n0(n1 n3 n4 n5)"},
      {"replace it", [](CNode& t, CNode&, CNode& c, CKept& kept) {
         kept.push_back(t.ReplaceChild(t.PositionOf(&c), std::make_unique<CNode>(6)));
       },
       {1, 2, 3, 4, 5}, "n0(n1 n6 n3 n4 n5)"},
      {"unwrap it", [](CNode& t, CNode&, CNode& c, CKept& kept) { kept.push_back(t.UnwrapChild(t.PositionOf(&c))); },
       {1, 2, 3, 4, 5}, "n0(n1 n7 n8 n3 n4 n5)"},
      {"wrap it alone", [](CNode& t, CNode&, CNode& c, CKept&) {
         t.WrapChildren(t.PositionOf(&c), t.PositionOf(c.GetNextSibling()), std::make_unique<CNode>(6));
       },
       {1, 2, 3, 4, 5}, "n0(n1 n6(n2(n7 n8)) n3 n4 n5)"},
      {"move it with the one before it", [](CNode& t, CNode& o, CNode& c, CKept&) {
         o.MoveChildren(o.end(), t.begin(), t.PositionOf(c.GetNextSibling()));
       },
       {1, 2, 3, 4, 5}, "n0(n3 n4 n5)"},
      {"detach it, then erase a later child", [](CNode& t, CNode&, CNode& c, CKept& kept) {
         kept.push_back(t.DetachChild(&c));
         t.EraseChild(Find(t, 4));
       },
       {1, 2, 3, 5}, "n0(n1 n3 n5)"},
      {"detach it, then insert a child after the next", [](CNode& t, CNode&, CNode& c, CKept& kept) {
         CNode* next = c.GetNextSibling();
         kept.push_back(t.DetachChild(&c));
         t.InsertChild(std::next(t.PositionOf(next)), std::make_unique<CNode>(6));
       },
       {1, 2, 3, 6, 4, 5}, "n0(n1 n3 n6 n4 n5)"},
      {"erase the next one", [](CNode& t, CNode&, CNode& c, CKept&) { t.EraseChild(c.GetNextSibling()); },
       {1, 2, 4, 5}, "n0(n1 n2(n7 n8) n4 n5)"},
      {"insert a child after it", [](CNode& t, CNode&, CNode& c, CKept&) {
         t.InsertChild(std::next(t.PositionOf(&c)), std::make_unique<CNode>(6));
       },
       {1, 2, 6, 3, 4, 5}, "n0(n1 n2(n7 n8) n6 n3 n4 n5)"},
      {"move it to the end of its list", [](CNode& t, CNode&, CNode& c, CKept&) { t.MoveChild(t.end(), &c); },
       {1, 2}, "n0(n1 n3 n4 n5 n2(n7 n8))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Parse("n0(n1 n2(n7 n8) n3 n4 n5)");
    auto other = Parse("n9");
    CKept kept;
    std::vector<int> seen;
    for (CNode* child : tree->children()) {
      seen.push_back(child->m_label);
      if (child->m_label == 2) {
        c.body(*tree, *other, *child, kept);
      }
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(Describe(*tree), c.after);
  }
}

namespace {

// A node whose destructor erases another node of the tree, and reads the count of its parent
// first, into `countSeen`.
std::unique_ptr<CNode> Tidy(CNode* parent, CNode* victim, std::size_t& countSeen) {
  return std::make_unique<TestTree::CEditsWhenDestroyed>(9, [parent, victim, &countSeen] {
    countSeen = parent->GetChildCount();
    parent->EraseChild(parent->PositionOf(victim));
  });
}

}  // namespace

// While a node's children are destroyed the tree is whole: a destructor may read it, and may
// erase a node other than the sibling destroyed next.
TEST(Edit, ADestructorMayEraseALaterSiblingWhileItsParentClearsItsChildren) {
  auto tree = Parse("n0(n1 n2 n3)");
  CNode* three = Find(*tree, 3);
  const int live = CNode::s_live;
  std::size_t countSeen = 0;
  tree->InsertChild(tree->begin(), Tidy(tree.get(), three, countSeen));
  tree->ClearChildren();
  EXPECT_TRUE(tree->IsLeaf());
  EXPECT_EQ(tree->GetChildCount(), 0u);
  EXPECT_EQ(countSeen, 3u) << "the destructor ran with the node already unlinked";
  EXPECT_EQ(CNode::s_live, live - 3);
}

// The destroy steps on before each deletion; a destructor may still erase what lies below the
// next sibling, the node stepped onto among them.
TEST(Edit, ADestructorMayEraseTheFirstLeafBelowTheNextSibling) {
  auto tree = Parse("n0(n1(n4 n5) n2)");
  CNode* one = Find(*tree, 1);
  CNode* four = Find(*tree, 4);
  const int live = CNode::s_live;
  std::size_t countSeen = 0;
  tree->InsertChild(tree->begin(), Tidy(one, four, countSeen));
  tree->ClearChildren();
  EXPECT_TRUE(tree->IsLeaf());
  EXPECT_EQ(countSeen, 2u);
  EXPECT_EQ(CNode::s_live, live - 4);
}
