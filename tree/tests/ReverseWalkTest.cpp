// SPDX-License-Identifier: MIT
// The pre-, post- and full-order walks stepped backwards: from the end of a range, from the
// ends of the deep_begin() pair, and back and forth.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/DemoShape.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::Find;
using TestTree::LabelOf;
using TestTree::Parse;

namespace {

// A walk's element as a number: a node's label, or for a full-order pass, the label
// entering and its complement (~label) leaving.
int Key(const CNode* node) { return node->m_label; }
template <class TValue>
int Key(const Types::Detail::CFullorderElement<TValue>& pass) {
  return pass.leaving ? ~pass.node->m_label : pass.node->m_label;
}

template <class TIterator>
std::vector<int> Forwards(TIterator first, TIterator last) {
  std::vector<int> keys;
  for (; first != last; ++first) {
    keys.push_back(Key(*first));
  }
  return keys;
}

// From `last` back to `first` by prefix --, standing on each element as it yields it.
template <class TIterator>
std::vector<int> Backwards(TIterator first, TIterator last) {
  std::vector<int> keys;
  while (last != first) {
    --last;
    keys.push_back(Key(*last));
  }
  return keys;
}

std::vector<int> Reversed(std::vector<int> keys) { return {keys.rbegin(), keys.rend()}; }

// The range walked back by --, and by std::reverse_iterator (what std::views::reverse is
// made of): both are its forward walk reversed. Every position is also one that ++ and --
// lead away from and back to.
template <class TRange>
void ExpectWalksBack(const TRange& range, const char* walk) {
  SCOPED_TRACE(walk);
  const std::vector<int> forwards = Forwards(range.begin(), range.end());
  EXPECT_EQ(Backwards(range.begin(), range.end()), Reversed(forwards));
  EXPECT_EQ(Forwards(std::make_reverse_iterator(range.end()), std::make_reverse_iterator(range.begin())),
            Reversed(forwards));
  for (auto it = range.begin(); it != range.end(); ++it) {
    EXPECT_TRUE(std::prev(std::next(it)) == it);
    if (it != range.begin()) {
      EXPECT_TRUE(std::next(std::prev(it)) == it);
    }
  }
  auto last = range.end();
  const auto end = last;
  EXPECT_TRUE(last-- == end) << "postfix -- yields the position before the step";
  EXPECT_TRUE(std::next(last) == end);
}

}  // namespace

// Every walk that goes both ways, from every node of a few shapes, in both forms.
TEST(ReverseWalks, EachIsItsForwardWalkReversedFromEveryNode) {
  const std::string_view shapes[] = {
      TestTree::kDemoShape,
      "n0",
      "n0(n1(n2(n3(n4))))",          // a chain: every step back descends or climbs one level
      "n0(n1 n2 n3 n4)",             // wide: every step back is one sibling
      "n0(n1(n2(n3) n4) n5(n6(n7)))",  // last children with children of their own
  };
  for (const std::string_view shape : shapes) {
    auto tree = Parse(shape);
    std::vector<CNode*> nodes;
    for (CNode* node : tree->subtree()) {
      nodes.push_back(node);
    }
    for (CNode* node : nodes) {
      SCOPED_TRACE(std::string(shape) + " from " + std::to_string(node->m_label));
      const CNode& constNode = *node;
      ExpectWalksBack(node->subtree(), "pre-order");
      ExpectWalksBack(constNode.subtree(), "const pre-order");
      ExpectWalksBack(node->postorder_subtree(), "post-order");
      ExpectWalksBack(constNode.postorder_subtree(), "const post-order");
      ExpectWalksBack(node->fullorder_subtree(), "full order");
      ExpectWalksBack(constNode.fullorder_subtree(), "const full order");
    }
  }
}

TEST_F(DemoShape, ReverseWalksYieldTheSubtreeLastFirst) {
  using V = std::vector<int>;
  EXPECT_EQ(Backwards(At(0).subtree().begin(), At(0).subtree().end()), (V{9, 8, 7, 6, 5, 2, 4, 3, 1, 0}));
  EXPECT_EQ(Backwards(ConstAt(2).postorder_begin(), ConstAt(2).postorder_end()), (V{2, 7, 6, 5}));
  EXPECT_EQ(Backwards(At(1).fullorder_subtree().begin(), At(1).fullorder_subtree().end()), (V{~1, ~4, 4, ~3, 3, 1}));
  EXPECT_EQ(*std::prev(At(1).subtree().end()), &At(4)) << "the end knows its subtree: --end() is its last node";
  EXPECT_EQ(*std::prev(At(1).postorder_end()), &At(1));
#ifdef __cpp_lib_ranges
  // clang 14 cannot compile libstdc++ 12's range adaptors at all (their view_interface base).
#if !defined(__clang__) || __clang_major__ >= 15
  V reversed;
  for (const CNode* node : std::as_const(At(2)).subtree() | std::views::reverse) {
    reversed.push_back(node->m_label);
  }
  EXPECT_EQ(reversed, (V{7, 6, 5, 2}));
#endif
#endif
}

// The deep_begin() pair walks the whole tree with no bound, back as forwards: --deep_end() is
// the subtree's last node, and a walk back from deep_begin() goes on up to the root.
TEST_F(DemoShape, TheDeepBeginPairStepsBackThroughTheWholeTree) {
  using V = std::vector<int>;
  EXPECT_EQ(Backwards(At(2).deep_begin(), At(2).deep_end()), (V{7, 6, 5, 2})) << "deep_end() stands on 8";
  EXPECT_EQ(Backwards(ConstAt(9).deep_begin(), ConstAt(9).deep_end()), (V{9})) << "deep_end() is past the tree";
  EXPECT_EQ(Backwards(ConstAt(0).deep_begin(), ConstAt(2).deep_begin()), (V{4, 3, 1, 0}));
  auto last = At(8).deep_end();
  EXPECT_EQ(*last, &At(9));
  EXPECT_EQ(*--last, &At(8));

  // Stepped past the whole tree's end by ++, the walk still knows the tree.
  auto walk = At(1).deep_begin();
  while (*walk != nullptr) {
    ++walk;
  }
  EXPECT_TRUE(walk == CNode::deep_iterator()) << "past the tree, at null";
  EXPECT_EQ(*--walk, &At(9));
  EXPECT_EQ(LabelOf(*std::prev(CNode::const_deep_iterator(At(5).deep_end()), 3)), 4) << "back from 6: 5, 2, 4";
}

// A walk standing in a subtree, converted to the const form, steps back as it would have.
TEST_F(DemoShape, AWalkConvertedToItsConstFormStepsBackAsItWould) {
  auto pre = std::next(At(2).subtree().begin(), 2);
  EXPECT_EQ(Forwards(std::make_reverse_iterator(CNode::const_deep_iterator(pre)),
                     std::make_reverse_iterator(CNode::const_deep_iterator(At(2).subtree().begin()))),
            (std::vector<int>{5, 2}));
  auto full = std::next(At(1).fullorder_subtree().begin(), 3);
  CNode::const_fullorder_iterator constFull = full;
  EXPECT_EQ(Key(*--constFull), ~3);
  EXPECT_EQ(Key(*--constFull), 3);
}

// A step back reads the tree as it is then: a reverse post-order walk meets a node before its
// children, and may erase them (or add some) while it stands on the node.
TEST_F(DemoShape, AWalkBackMeetsTheChildrenAsTheyAreWhenItSteps) {
  std::vector<int> labels;
  auto range = At(0).postorder_subtree();
  for (auto it = range.end(); it != range.begin();) {
    --it;
    labels.push_back((*it)->m_label);
    if ((*it)->m_label == 2) {
      (*it)->ClearChildren();
    } else if ((*it)->m_label == 8) {
      (*it)->EmplaceChild(10);
    }
  }
  EXPECT_EQ(labels, (std::vector<int>{0, 9, 8, 10, 2, 1, 4, 3}));
}

// A reverse iterator stands on the child after the one it yields: erased through its base,
// as with std::list, the loop meets every child once and erases what it should.
TEST(ReverseLoops, EraseThroughTheBaseMeetsEveryChild) {
  auto tree = Parse("n0(n1 n2 n3 n4 n5 n6)");
  std::vector<int> met;
  for (auto it = std::make_reverse_iterator(tree->end()); it != std::make_reverse_iterator(tree->begin());) {
    met.push_back((*it)->m_label);
    if ((*it)->m_label % 2 == 0) {
      it = std::make_reverse_iterator(tree->EraseChild(std::prev(it.base())));
    } else {
      ++it;
    }
  }
  EXPECT_EQ(met, (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(TestTree::Labels(tree->children()), (std::vector<int>{1, 3, 5}));
}
