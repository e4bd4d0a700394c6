// SPDX-License-Identifier: MIT
// Erasing by pointer, emplacing at a position, replacing, wrapping, unwrapping, moving a
// range of children and swapping two subtrees, and what each keeps valid.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/Swap.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CNodeB;
using TestTree::Describe;
using TestTree::Find;
using TestTree::LabelOf;
using TestTree::Labels;
using TestTree::Parse;

namespace {

// No label in these trees is negative, so -1 is free to mean the end position, both where a table
// names a place and where it expects a returned iterator to be end().
constexpr int kEnd = -1;

// The position of the child with `label` among `parent`'s children; kEnd for end().
CNode::iterator At(CNode& parent, int label) {
  // Find searches the whole subtree, while the position is wanted in the parent's own list, so the
  // label has to be that of a direct child.
  return label == kEnd ? parent.end() : parent.PositionOf(Find(parent, label));
}

// Every node's children linked both ways, counted and naming their parent.
bool LinksHold(const CNode& root) {
  // Each node is checked from its own child list: the forward links drive the loop, and the parent
  // and previous-sibling links of each child are compared with what the loop has just passed.
  for (const CNode* node : root.subtree()) {
    std::size_t count = 0;
    const CNode* previous = nullptr;
    for (const CNode* child : *node) {
      if (child->GetParent() != node || child->GetPrevSibling() != previous) {
        return false;
      }
      previous = child;
      ++count;
    }
    // The loop leaves the last child in `previous`, or null for a leaf, so this ties the list's
    // tail and its stored count to what was walked; a leaf must report null and 0.
    if (node->GetLastChild() != previous || node->GetChildCount() != count) {
      return false;
    }
  }
  return true;
}

// Two trees for an edit across them: the labels from 10 on are the other tree's.
struct CTwoTrees {
  CTwoTrees(const char* tree, const char* other) : m_tree(Parse(tree)), m_other(Parse(other)) {}

  // The label tells which tree a node started in, not where it is now. Once an edit has carried
  // node 2 into the other tree, In(2) still searches the first, so the tests take their references
  // before the edit.
  CNode& In(int label) const { return *Find(label >= 10 ? *m_other : *m_tree, label); }

  // After the edit: both trees as written, linked both ways, and as many nodes as `live`.
  void Expect(const char* tree, const char* other, int live) const {
    // `live` has to be read after both trees are built and before the edit, or the count would
    // include nodes the edit had nothing to do with.
    EXPECT_EQ(Describe(*m_tree), tree);
    EXPECT_EQ(Describe(*m_other), other);
    EXPECT_EQ(CNode::s_live, live) << "nothing copied or destroyed";
    EXPECT_TRUE(LinksHold(*m_tree) && LinksHold(*m_other));
  }

  std::unique_ptr<CNode> m_tree;
  std::unique_ptr<CNode> m_other;
};

}  // namespace

TEST(Reshape, EraseChildByPointerDestroysItsSubtreeAndReturnsTheNextPosition) {
  // `next` is the label of the child that followed the erased one: erasing 1 returns the position
  // of 2, and erasing 3, the last, returns end().
  const struct {
    int child;
    const char* expected;
    int next;
  } cases[] = {{1, "n0(b2 a3)", 2}, {2, "n0(a1(n5 n6) a3)", 3}, {3, "n0(a1(n5 n6) b2)", kEnd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    auto tree = Parse("n0(a1(n5 n6) b2 a3)");
    const int live = CNode::s_live;
    // The size is read while the child still exists. For child 1 it is 3 (nodes 1, 5 and 6), and
    // the live count must fall by exactly that much.
    const int size = static_cast<int>(Find(*tree, c.child)->GetSubtreeSize());
    const auto next = tree->EraseChild(Find(*tree, c.child));
    EXPECT_EQ(Describe(*tree), c.expected);
    // end() has no node to read a label from, so it is turned into kEnd before anything is
    // dereferenced.
    EXPECT_EQ(next == tree->end() ? kEnd : (*next)->m_label, c.next);
    EXPECT_EQ(CNode::s_live, live - size);
  }
}

TEST(Reshape, EmplaceChildAtBuildsTheNodeInPlaceBeforeThePosition) {
  const struct {
    int before;
    const char* expected;
  } cases[] = {{1, "n0(b7 a1 a2)"}, {2, "n0(a1 b7 a2)"}, {kEnd, "n0(a1 a2 b7)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // The same insertion is made in three ways, on a fresh tree each time: EmplaceChildAt,
    // EmplaceChild with a const_iterator, and EmplaceChild with an iterator. In the last two the
    // first argument must be taken as the place, with only the 7 reaching CNodeB's constructor.
    for (int spelling = 0; spelling < 3; ++spelling) {
      auto tree = Parse("n0(a1 a2)");
      const CNode::const_iterator position = At(*tree, c.before);
      CNodeB& added = spelling == 0   ? tree->EmplaceChildAt<CNodeB>(position, 7)
                      : spelling == 1 ? tree->EmplaceChild<CNodeB>(position, 7)  // a position, not an argument
                                      : tree->EmplaceChild<CNodeB>(At(*tree, c.before), 7);  // a mutable one
      EXPECT_EQ(Describe(*tree), c.expected);
      EXPECT_EQ(added.GetParent(), tree.get());
    }
  }
  auto tree = Parse("n0(a1)");
  // Without a template argument the new child is of the node class itself, which Describe writes
  // as n5 rather than b5.
  CNode& plain = tree->EmplaceChildAt(tree->begin(), 5);
  EXPECT_EQ(tree->GetFirstChild(), &plain);
  tree->EmplaceChild(6);  // not a position: appended, as before
  EXPECT_EQ(Describe(*tree), "n0(n5 a1 n6)");

  // The CNode base is already complete when the body throws, so unwinding runs its destructor;
  // that is why the live count can be expected to come back to its earlier value.
  struct CThrows : CNode {
    explicit CThrows(int label) : CNode(label) { throw std::runtime_error("constructor failed"); }
  };
  const int live = CNode::s_live;
  EXPECT_THROW(tree->EmplaceChildAt<CThrows>(tree->begin(), 9), std::runtime_error);
  EXPECT_EQ(CNode::s_live, live);
  EXPECT_EQ(Describe(*tree), "n0(n5 a1 n6)") << "a failed emplace changes nothing";
}

TEST(Reshape, ReplaceChildPutsTheNewNodeInPlaceAndReturnsTheOldOneAsARoot) {
  const struct {
    int old;
    const char* expected;
  } cases[] = {{1, "n0(b7(n8) b2 a3)"}, {2, "n0(a1(n5) b7(n8) a3)"}, {3, "n0(a1(n5) b2 b7(n8))"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    auto tree = Parse("n0(a1(n5) b2 a3)");
    // Read before the replacement is parsed: b7(n8) then adds two nodes, and since the old child
    // lives on in `returned`, the total must be live + 2.
    const int live = CNode::s_live;
    CNode* old = Find(*tree, c.old);
    // Collected before the edit, each iterator beside the node it stands on, so that afterwards it
    // can be compared with that node's address and not just with a label.
    std::vector<std::pair<CNode::iterator, CNode*>> positions;  // to the other children
    for (auto it = tree->begin(); it != tree->end(); ++it) {
      if (*it != old) {
        positions.emplace_back(it, *it);
      }
    }
    std::unique_ptr<CNode> replacement = Parse("b7(n8)");
    // The unique_ptr is empty after the move, so the address is kept here to find the new child
    // again.
    CNode* added = replacement.get();
    std::unique_ptr<CNode> returned = tree->ReplaceChild(tree->PositionOf(old), std::move(replacement));
    EXPECT_EQ(Describe(*tree), c.expected);
    EXPECT_EQ(returned.get(), old);
    EXPECT_TRUE(returned->IsRoot());
    EXPECT_EQ(returned->GetNextSibling(), nullptr);
    EXPECT_EQ(added->GetParent(), tree.get());
    EXPECT_EQ(CNode::s_live, live + 2) << "nothing destroyed";
    for (const auto& [position, child] : positions) {
      EXPECT_EQ(*position, child) << "iterators to the other children stay on them";
    }
    EXPECT_TRUE(LinksHold(*tree));
  }
  auto tree = Parse("n0(a1(n5))");
  auto old = tree->ReplaceChild(tree->begin(), std::make_unique<CNodeB>(7));
  EXPECT_EQ(Describe(*old), "a1(n5)") << "the old child keeps its subtree";
}

TEST(Reshape, WrapChildrenPutsARangeUnderANewNodeInItsPlace) {
  // The range is half-open: first 2 and last 4 take b2 and a3 and leave b4 outside. Equal labels
  // make an empty range, so the wrapper goes in before that child and takes none of the tree's
  // nodes.
  const struct {
    const char* name;
    int first, last;
    const char* wrapper;
    const char* expected;
  } cases[] = {
      {"a middle range", 2, 4, "b9", "n0(a1 b9(b2 a3) b4)"},
      {"the whole list", 1, kEnd, "b9", "n0(b9(a1 b2 a3 b4))"},
      {"the first child", 1, 2, "b9", "n0(b9(a1) b2 a3 b4)"},
      {"the last child", 4, kEnd, "b9", "n0(a1 b2 a3 b9(b4))"},
      {"an empty range: an insertion", 3, 3, "b9", "n0(a1 b2 b9 a3 b4)"},
      {"an empty range at the end", kEnd, kEnd, "b9", "n0(a1 b2 a3 b4 b9)"},
      {"a wrapper with children: the range follows them", 2, 4, "b9(n8)", "n0(a1 b9(n8 b2 a3) b4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = Parse("n0(a1 b2 a3 b4)");
    const auto first = At(*tree, c.first);
    auto wrapper = Parse(c.wrapper);
    CNode* expectedWrapper = wrapper.get();
    CNode& wrapped = tree->WrapChildren(first, At(*tree, c.last), std::move(wrapper));
    EXPECT_EQ(&wrapped, expectedWrapper);
    EXPECT_EQ(Describe(*tree), c.expected);
    EXPECT_TRUE(LinksHold(*tree));
  }
  // U& of the wrapper's own class; an iterator to a wrapped child stays on it.
  auto tree = Parse("n0(a1 b2 a3)");
  const auto onTwo = At(*tree, 2);
  CNodeB& wrapper = tree->WrapChildren(tree->begin(), At(*tree, 3), std::make_unique<CNodeB>(9));
  // The call inside decltype is never evaluated, so the tree is wrapped only once, by the line
  // above.
  static_assert(std::is_same_v<decltype(tree->WrapChildren(tree->begin(), tree->end(), std::make_unique<CNodeB>(9))), CNodeB&>);
  // Node 2 is now a grandchild of the root, below the wrapper, and the iterator taken while it was
  // the root's own child must still reach it.
  EXPECT_EQ(*onTwo, Find(*tree, 2));
  EXPECT_EQ(Labels(wrapper.children()), (std::vector<int>{1, 2}));
  // In pre-order the wrapper comes just before the children it took: 9, then 1 and 2, with 3 still
  // after them as its sibling.
  EXPECT_EQ(Labels(tree->subtree()), (std::vector<int>{0, 9, 1, 2, 3}));
}

TEST(Reshape, UnwrapChildPutsTheChildsChildrenInItsPlace) {
  // The children take the place of their parent in their own order: unwrapping 1 turns a1(n5 n6)
  // b2 into n5 n6 b2.
  const struct {
    int child;
    const char* expected;
  } cases[] = {
      {1, "n0(n5 n6 b2 a3(n7))"},
      {3, "n0(a1(n5 n6) b2 n7)"},
      {2, "n0(a1(n5 n6) a3(n7))"},  // a leaf: simply taken out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    auto tree = Parse("n0(a1(n5 n6) b2 a3(n7))");
    CNode* child = Find(*tree, c.child);
    const int live = CNode::s_live;
    std::unique_ptr<CNode> returned = tree->UnwrapChild(tree->PositionOf(child));
    EXPECT_EQ(Describe(*tree), c.expected);
    EXPECT_EQ(returned.get(), child);
    // The node comes back without parent or children, as its children stay in the tree. It is
    // still owned by `returned` here, so the live count below must not change.
    EXPECT_TRUE(returned->IsRoot() && returned->IsLeaf());
    EXPECT_EQ(CNode::s_live, live);
    EXPECT_TRUE(LinksHold(*tree));
  }
}

TEST(Reshape, MoveChildrenRelinksARangeWithoutCopying) {
  // For example, "down into a later sibling" takes [1, 3), that is a1 and b2, and puts them at the
  // end of a3's list, after n5: a3(n5 a1 b2).
  const struct {
    const char* name;
    int from, first, last;   // the range: [first, last) among `from`'s children
    int to, before;          // the position: before `before` among `to`'s children
    const char* tree;        // and, below, the other tree
    const char* other;
  } cases[] = {
      {"to the front of its own list", 0, 2, kEnd, 0, 1, "n0(b2 a3(n5) a4 a1)", "n10(n11)"},
      {"to the end of its own list", 0, 1, 3, 0, kEnd, "n0(a3(n5) a4 a1 b2)", "n10(n11)"},
      {"before its own first child: no change", 0, 2, 4, 0, 2, "n0(a1 b2 a3(n5) a4)", "n10(n11)"},
      {"before last: no change", 0, 2, 4, 0, 4, "n0(a1 b2 a3(n5) a4)", "n10(n11)"},
      {"an empty range: no change", 0, 2, 2, 5, kEnd, "n0(a1 b2 a3(n5) a4)", "n10(n11)"},
      {"down into a later sibling", 0, 1, 3, 3, kEnd, "n0(a3(n5 a1 b2) a4)", "n10(n11)"},
      {"up to the grandparent", 3, 5, kEnd, 0, 1, "n0(n5 a1 b2 a3 a4)", "n10(n11)"},
      {"into another tree", 0, 2, kEnd, 10, 11, "n0(a1)", "n10(b2 a3(n5) a4 n11)"},
      {"a whole list from another tree", 10, 11, kEnd, 3, 5, "n0(a1 b2 a3(n11 n5) a4)", "n10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CTwoTrees trees("n0(a1 b2 a3(n5) a4)", "n10(n11)");
    CNode& from = trees.In(c.from);
    CNode& to = trees.In(c.to);
    const int live = CNode::s_live;
    const auto first = At(from, c.first);
    // The labels are copied before the move, because afterwards `first` walks the list of the new
    // parent and no longer bounds the old range.
    const std::vector<int> moved = Labels(first, At(from, c.last));
    to.MoveChildren(At(to, c.before), first, At(from, c.last));
    trees.Expect(c.tree, c.other, live);
    // With an empty range `first` stands on a child that is not moved, or on end(), so there is
    // nothing to follow to a new place.
    if (!moved.empty()) {
      CNode* const firstMoved = *first;
      EXPECT_EQ(firstMoved->m_label, moved.front()) << "an iterator to a moved child stays on it";
      EXPECT_EQ(firstMoved->GetParent(), &to);
      const auto atNewPlace = to.PositionOf(firstMoved);
      // The moved nodes must be consecutive in the new list, so stepping on by their number from
      // the first of them spans exactly the range; two moved children give [firstMoved, firstMoved
      // + 2).
      EXPECT_EQ(Labels(atNewPlace, std::next(atNewPlace, static_cast<std::ptrdiff_t>(moved.size()))), moved)
          << "the range keeps its order in its new place";
    }
  }
}

// Two nodes trade places with their subtrees: next to each other either way round, apart in
// one list, at different depths of one tree, in two trees, and a node with itself.
TEST(Reshape, SwapSubtreesTradesThePlacesOfTwoNodes) {
  // In each row both nodes have a parent, and neither lies inside the other's subtree. Swapping 1
  // and 6 puts the leaf n6 first under the root and a1, with n3 and n4, between n5 and n7.
  const struct {
    const char* name;
    int a, b;
    const char* tree;  // and, below, the other tree
    const char* other;
  } cases[] = {
      {"neighbours", 3, 4, "n0(a1(n4 n3) b2(n5 n6 n7) n8)", "n10(n11 n12)"},
      {"neighbours, the later one first", 4, 3, "n0(a1(n4 n3) b2(n5 n6 n7) n8)", "n10(n11 n12)"},
      {"apart in one list", 5, 7, "n0(a1(n3 n4) b2(n7 n6 n5) n8)", "n10(n11 n12)"},
      {"the first and the last child", 8, 1, "n0(n8 b2(n5 n6 n7) a1(n3 n4))", "n10(n11 n12)"},
      {"cousins", 3, 6, "n0(a1(n6 n4) b2(n5 n3 n7) n8)", "n10(n11 n12)"},
      {"at different depths", 1, 6, "n0(n6 b2(n5 a1(n3 n4) n7) n8)", "n10(n11 n12)"},
      {"in two trees", 4, 12, "n0(a1(n3 n12) b2(n5 n6 n7) n8)", "n10(n11 n4)"},
      {"a subtree for a leaf of another tree", 11, 2, "n0(a1(n3 n4) n11 n8)", "n10(b2(n5 n6 n7) n12)"},
      {"a node with itself: nothing", 2, 2, "n0(a1(n3 n4) b2(n5 n6 n7) n8)", "n10(n11 n12)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CTwoTrees trees("n0(a1(n3 n4) b2(n5 n6 n7) n8)", "n10(n11 n12)");
    CNode& a = trees.In(c.a);
    CNode& b = trees.In(c.b);
    // Both parents are read before the swap, which changes what GetParent returns. For two nodes
    // of one list they are the same node, and the checks below still hold.
    CNode* const parentOfA = a.GetParent();
    CNode* const parentOfB = b.GetParent();
    const auto onA = parentOfA->PositionOf(&a);
    const int live = CNode::s_live;
    Types::SwapSubtrees(a, b);
    trees.Expect(c.tree, c.other, live);
    EXPECT_EQ(a.GetParent(), parentOfB);
    EXPECT_EQ(b.GetParent(), parentOfA);
    EXPECT_EQ(*onA, &a) << "an iterator to a swapped node stays on it";
  }
}

// A walk standing below a swapped node goes on from that node's new place.
TEST(Reshape, AWalkBelowASwappedNodeGoesOnFromItsNewPlace) {
  auto tree = Parse("n0(a1(n3 n4) b2(n5 n6 n7) n8)");
  std::vector<int> labels;
  for (CNode* node : tree->subtree()) {
    labels.push_back(node->m_label);
    if (node->m_label == 3) {
      // The walk stands on node 3 while its parent, node 1, is moved from the root's list into
      // that of node 2.
      Types::SwapSubtrees(*Find(*tree, 1), *Find(*tree, 6));  // n0(n6 b2(n5 a1(n3 n4) n7) n8)
    }
  }
  // From 3 the walk goes to its sibling 4, then up to node 1, whose next sibling is now 7, then up
  // through node 2 to 8. Nodes 6, 2 and 5 are not visited, since they now come before the walk's
  // place in pre-order.
  EXPECT_EQ(labels, (std::vector<int>{0, 1, 3, 4, 7, 8}));
}
