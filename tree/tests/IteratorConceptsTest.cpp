// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::Find;
using TestTree::Labels;
using TestTree::Parse;

namespace {

// What a walk yields, as a node and a pass, whether it yields pointers or full-order elements.
template <class TNode>
const CNode* NodeOf(TNode* node) {
  return node;
}
// Overload resolution picks between the two forms by what the walk's operator* returns: a raw
// pointer goes to the first, a full-order element to this one. TValue is deduced as CNode or const
// CNode, and both come out as const CNode*, so a mutable walk and its const form can be compared
// by the same code.
template <class TValue>
const CNode* NodeOf(const Types::Detail::CFullorderElement<TValue>& element) {
  return element.node;
}
// A walk that yields plain pointers visits a node in a single pass, so the answer here is
// constant. It lets the mid-walk conversion test below use one lambda for pointer walks and
// full-order walks alike.
template <class TNode>
bool IsLeaving(TNode*) {
  return false;
}
// In full order a node comes up twice, first with leaving false and then, after its children, with
// leaving true. Without this flag the two passes of a leaf would look the same.
template <class TValue>
bool IsLeaving(const Types::Detail::CFullorderElement<TValue>& element) {
  return element.leaving;
}

}  // namespace

namespace {

// The C++20 concept and the legacy tag are checked apart. A walk can model std::forward_iterator
// while operator* returns a pointer by value, but a legacy forward iterator needs a true
// reference, so iterator_category stays std::input_iterator_tag. The tag must match exactly, so a
// walk that claims to be bidirectional fails this trait and belongs under the next one.
template <class I, class TValue>
constexpr bool IsForwardIteratorOf =
    std::forward_iterator<I> && std::is_same_v<std::iter_value_t<I>, TValue> &&
    std::is_same_v<std::iter_reference_t<I>, TValue> &&
    std::is_same_v<typename std::iterator_traits<I>::difference_type, std::ptrdiff_t> &&
    std::is_same_v<typename std::iterator_traits<I>::iterator_category, std::input_iterator_tag>;

// The child iterators and the pre-, post- and full-order walks go both ways, and claim it to
// the legacy algorithms too.
template <class I, class TValue>
constexpr bool IsBidirectionalIteratorOf =
    std::bidirectional_iterator<I> && std::is_same_v<std::iter_value_t<I>, TValue> &&
    std::is_same_v<std::iter_reference_t<I>, TValue> &&
    std::is_same_v<typename std::iterator_traits<I>::iterator_category, std::bidirectional_iterator_tag>;

// Both halves matter: the first lets a mutable iterator be passed where a const one is wanted, the
// second keeps a const iterator from giving back mutable access. std::is_convertible_v asks for an
// implicit conversion, so marking the converting constructor explicit would fail here.
template <class TMutable, class TConst>
constexpr bool ConvertsOneWay =
    std::is_convertible_v<TMutable, TConst> && !std::is_convertible_v<TConst, TMutable>;

// These checks run while compiling, so a broken iterator stops the build before a test can run.
// Value and reference are both the bare pointer: operator* returns it by value, so a loop can
// change the node it points at but cannot relink the tree by assigning to *it.
static_assert(IsBidirectionalIteratorOf<CNode::iterator, CNode*>);
static_assert(IsBidirectionalIteratorOf<CNode::const_iterator, const CNode*>);
static_assert(IsBidirectionalIteratorOf<CNode::deep_iterator, CNode*>);
static_assert(IsBidirectionalIteratorOf<CNode::postorder_iterator, CNode*>);
static_assert(IsBidirectionalIteratorOf<CNode::const_postorder_iterator, const CNode*>);
// In-order and breadth-first walks are held to the forward trait, whose exact tag check means that
// giving one of them a legacy bidirectional tag has to come with a move to the other trait.
static_assert(IsForwardIteratorOf<CNode::inorder_iterator, CNode*>);
static_assert(IsForwardIteratorOf<CNode::const_inorder_iterator, const CNode*>);
static_assert(IsForwardIteratorOf<CNode::breadth_first_iterator, CNode*>);
static_assert(IsForwardIteratorOf<CNode::const_breadth_first_iterator, const CNode*>);
// The full-order element comes as a const value, so that `auto&` binds it as well.
static_assert(std::bidirectional_iterator<CNode::fullorder_iterator> &&
              std::bidirectional_iterator<CNode::const_fullorder_iterator> &&
              std::is_same_v<std::iter_reference_t<CNode::const_fullorder_iterator>,
                             const Types::Detail::CFullorderElement<const CNode>> &&
              std::is_same_v<std::iter_value_t<CNode::const_fullorder_iterator>,
                             Types::Detail::CFullorderElement<const CNode>>);
static_assert(IsBidirectionalIteratorOf<CNode::const_deep_iterator, const CNode*>);
// The typed walks yield CNodeA* rather than CNode*, so a caller reaches members of the derived
// class without a cast of its own.
static_assert(IsForwardIteratorOf<CNode::typed_iterator<CNodeA>, CNodeA*>);
static_assert(IsForwardIteratorOf<CNode::const_typed_iterator<CNodeA>, const CNodeA*>);
static_assert(IsForwardIteratorOf<CNode::typed_deep_iterator<CNodeA>, CNodeA*>);
static_assert(IsForwardIteratorOf<CNode::const_typed_deep_iterator<CNodeA>, const CNodeA*>);

static_assert(IsForwardIteratorOf<CNode::leaf_iterator, CNode*>);
static_assert(IsForwardIteratorOf<CNode::const_leaf_iterator, const CNode*>);
static_assert(IsForwardIteratorOf<CNode::level_iterator, CNode*>);
static_assert(IsForwardIteratorOf<CNode::const_level_iterator, const CNode*>);
static_assert(IsForwardIteratorOf<CNode::ancestor_iterator, CNode*>);
static_assert(IsForwardIteratorOf<CNode::const_ancestor_iterator, const CNode*>);

// The walks with depth yield their element as a const value, like the full-order walk.
template <class I, class TElement>
constexpr bool IsForwardIteratorOfElement = std::forward_iterator<I> && std::is_same_v<std::iter_value_t<I>, TElement> &&
                                            std::is_same_v<std::iter_reference_t<I>, const TElement>;
// This trait leaves iterator_category unchecked, unlike the pointer traits above. It does tell the
// value from the reference: the value is the plain element, which can be stored and copied, while
// operator* returns it as const.
static_assert(IsForwardIteratorOfElement<CNode::depth_iterator, Types::Detail::CDepthElement<CNode>>);
static_assert(IsForwardIteratorOfElement<CNode::const_depth_iterator, Types::Detail::CDepthElement<const CNode>>);
static_assert(
    IsForwardIteratorOfElement<CNode::fullorder_depth_iterator, Types::Detail::CFullorderDepthElement<CNode>>);
static_assert(IsForwardIteratorOfElement<CNode::const_fullorder_depth_iterator,
                                         Types::Detail::CFullorderDepthElement<const CNode>>);

// operator-> reaches the node on every iterator that yields one.
template <class I, class TValue>
constexpr bool ArrowReaches = std::is_same_v<decltype(std::declval<const I&>().operator->()), TValue*> &&
                              std::is_same_v<typename std::iterator_traits<I>::pointer, TValue*>;
// Dereferencing already gives a pointer, so it->m_label and (*it)->m_label name the same field.
// The trait calls operator-> on a const iterator, so the operator has to be a const member.
static_assert(ArrowReaches<CNode::iterator, CNode> && ArrowReaches<CNode::const_iterator, const CNode>);
static_assert(ArrowReaches<CNode::deep_iterator, CNode> && ArrowReaches<CNode::const_deep_iterator, const CNode>);
static_assert(ArrowReaches<CNode::postorder_iterator, CNode> && ArrowReaches<CNode::const_inorder_iterator, const CNode>);
static_assert(ArrowReaches<CNode::breadth_first_iterator, CNode> &&
              ArrowReaches<CNode::const_breadth_first_iterator, const CNode>);
static_assert(ArrowReaches<CNode::typed_iterator<CNodeA>, CNodeA> &&
              ArrowReaches<CNode::const_typed_deep_iterator<CNodeA>, const CNodeA>);
static_assert(ArrowReaches<CNode::leaf_iterator, CNode> && ArrowReaches<CNode::const_level_iterator, const CNode>);
static_assert(ArrowReaches<CNode::ancestor_iterator, CNode> && ArrowReaches<CNode::const_ancestor_iterator, const CNode>);

// Each mutable walk is paired with its own const form. The mid-walk test below relies on these
// conversions and checks at run time that the state of the walk comes along, which a type check
// cannot show.
static_assert(ConvertsOneWay<CNode::iterator, CNode::const_iterator>);
static_assert(ConvertsOneWay<CNode::depth_iterator, CNode::const_depth_iterator>);
static_assert(ConvertsOneWay<CNode::fullorder_depth_iterator, CNode::const_fullorder_depth_iterator>);
static_assert(ConvertsOneWay<CNode::leaf_iterator, CNode::const_leaf_iterator>);
static_assert(ConvertsOneWay<CNode::level_iterator, CNode::const_level_iterator>);
static_assert(ConvertsOneWay<CNode::ancestor_iterator, CNode::const_ancestor_iterator>);
static_assert(ConvertsOneWay<CNode::deep_iterator, CNode::const_deep_iterator>);
static_assert(ConvertsOneWay<CNode::postorder_iterator, CNode::const_postorder_iterator>);
static_assert(ConvertsOneWay<CNode::inorder_iterator, CNode::const_inorder_iterator>);
static_assert(ConvertsOneWay<CNode::fullorder_iterator, CNode::const_fullorder_iterator>);
static_assert(ConvertsOneWay<CNode::breadth_first_iterator, CNode::const_breadth_first_iterator>);
static_assert(ConvertsOneWay<CNode::typed_iterator<CNodeA>, CNode::const_typed_iterator<CNodeA>>);
static_assert(ConvertsOneWay<CNode::typed_deep_iterator<CNodeA>,
                             CNode::const_typed_deep_iterator<CNodeA>>);

// Every range is a view that may be borrowed, so that an algorithm's result iterator
// outlives the range object.
template <class R, class TValue>
constexpr bool IsForwardRangeOf = std::ranges::forward_range<R> && std::ranges::view<R> &&
                                  std::ranges::borrowed_range<R> &&
                                  std::is_same_v<std::ranges::range_value_t<R>, TValue>;

// std::declval on CNode& or const CNode& selects the mutable or the const overload of the method.
// The call stands inside decltype and is never evaluated, so no node is needed.
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().children()), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().children()), const CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().subtree()), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().subtree()), const CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().postorder_subtree()), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().inorder_subtree()), const CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().breadth_first()), const CNode*>);
static_assert(std::ranges::borrowed_range<decltype(std::declval<CNode&>().fullorder_subtree())>);
// The pre-, post- and full-order ranges end where --end() finds the last element, so that
// std::views::reverse walks them backwards.
template <class R>
constexpr bool IsReversible = std::ranges::bidirectional_range<R> && std::ranges::common_range<R>;
static_assert(IsReversible<decltype(std::declval<CNode&>().subtree())> &&
              IsReversible<decltype(std::declval<const CNode&>().subtree())>);
static_assert(IsReversible<decltype(std::declval<CNode&>().postorder_subtree())> &&
              IsReversible<decltype(std::declval<const CNode&>().postorder_subtree())>);
static_assert(IsReversible<decltype(std::declval<CNode&>().fullorder_subtree())> &&
              IsReversible<decltype(std::declval<const CNode&>().fullorder_subtree())>);
// Being bidirectional does not make a range sized, so the two are asserted separately. A sized
// range can tell its length in constant time through std::ranges::size.
static_assert(std::ranges::bidirectional_range<decltype(std::declval<CNode&>().children())> &&
              std::ranges::sized_range<decltype(std::declval<const CNode&>().children())>);
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().leaves()), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().leaves()), const CNode*>);
// The depth passed here is only needed to form the call; it is not evaluated and has no effect on
// the type.
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().level(1)), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().level(1)), const CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<CNode&>().ancestors()), CNode*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().ancestors()), const CNode*>);
static_assert(std::ranges::borrowed_range<decltype(std::declval<CNode&>().subtree_with_depth())> &&
              std::ranges::view<decltype(std::declval<const CNode&>().subtree_with_depth())>);
static_assert(std::ranges::borrowed_range<decltype(std::declval<const CNode&>().fullorder_subtree_with_depth())> &&
              std::ranges::forward_range<decltype(std::declval<CNode&>().fullorder_subtree_with_depth())>);
static_assert(
    IsForwardRangeOf<decltype(std::declval<CNode&>().typed_children<CNodeA>()), CNodeA*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().typed_children<CNodeA>()),
                               const CNodeA*>);
static_assert(
    IsForwardRangeOf<decltype(std::declval<CNode&>().typed_subtree<CNodeA>()), CNodeA*>);
static_assert(IsForwardRangeOf<decltype(std::declval<const CNode&>().typed_subtree<CNodeA>()),
                               const CNodeA*>);

// Taking a const pointer lets the same predicate serve mutable and const walks, since CNode*
// converts to it. Comparing with 0 rather than 1 also holds for negative labels, where -3 % 2 is
// -1.
bool IsOdd(const CNode* node) { return node->m_label % 2 != 0; }

}  // namespace

TEST(IteratorConcepts, StandardAlgorithmsWorkOnEveryWalk) {
  auto tree = Parse(TestTree::kDemoShape);
  CNode& head = *tree;
  // The shape holds the labels 0 to 9, so 1, 3, 5, 7 and 9 make the 5 odd ones. The root has the 4
  // children 1, 2, 8 and 9, and the nodes of class CNodeA are the 5 nodes 1, 3, 6, 8 and 9.
  EXPECT_EQ(std::count_if(head.deep_begin(), head.deep_end(), IsOdd), 5);
  EXPECT_EQ(std::distance(head.begin(), head.end()), 4);
  EXPECT_EQ(std::distance(head.typed_deep_begin<CNodeA>(), head.typed_deep_end<CNodeA>()), 5);
  // std::find compares the yielded pointers, so this asks for the very node and not for an equal
  // label. The walk covers the whole tree, whose end dereferences to null, so a failed search
  // shows as a mismatch.
  EXPECT_EQ(*std::find(head.deep_begin(), head.deep_end(), Find(head, 6)), Find(head, 6));

#ifdef __cpp_lib_ranges  // libc++ 14 has the range concepts but none of the algorithms
  EXPECT_EQ(std::ranges::count_if(head.subtree(), IsOdd), 5);
  EXPECT_EQ(std::ranges::distance(std::as_const(head).typed_subtree<CNodeA>()), 5);
#endif
  std::vector<int> labels;
  // Node 2 is a child as well but a CNodeB, so the walk steps over it.
  for (CNodeA* node : head.typed_children<CNodeA>()) {
    labels.push_back(node->m_label);
  }
  EXPECT_EQ(labels, (std::vector<int>{1, 8, 9}));
  // In pre-order node 8 follows node 7, but it lies outside the subtree of node 2, so the range
  // has to end before it.
  EXPECT_EQ(Labels(Find(head, 2)->subtree().begin(), Find(head, 2)->subtree().end()),
            (std::vector<int>{2, 5, 6, 7}));
  EXPECT_TRUE(Find(head, 3)->children().empty());
}

TEST(IteratorConcepts, PostIncrementReturnsThePositionBeforeTheStep) {
  auto tree = Parse(TestTree::kDemoShape);
  auto deep = tree->deep_begin();
  // The old position must still dereference to the root after the step has moved on to node 1.
  EXPECT_EQ((*deep++)->m_label, 0);
  EXPECT_EQ((*deep)->m_label, 1);
  // The root is no CNodeA, so the walk starts on node 1. The step then goes down to its child 3,
  // where the child iterator below goes across to the sibling 2.
  auto typed = tree->typed_deep_begin<CNodeA>();
  EXPECT_EQ((*typed++)->m_label, 1);
  EXPECT_EQ((*typed)->m_label, 3);
  auto shallow = tree->begin();
  EXPECT_EQ((*shallow++)->m_label, 1);
  EXPECT_EQ((*shallow)->m_label, 2);
}

TEST(IteratorConcepts, PostIncrementOfTheFullOrderAndBreadthFirstWalks) {
  auto tree = Parse("n0(n1 n2)");
  auto full = tree->fullorder_subtree().begin();
  // Node, then pass: the first element is the root on the way down. The step from it enters node
  // 1, since the root is left only after both children are done.
  const auto entered = *full++;
  EXPECT_EQ(entered.node->m_label, 0);
  EXPECT_FALSE(entered.leaving);
  EXPECT_EQ((*full).node->m_label, 1);
  auto level = tree->breadth_first().begin();
  EXPECT_EQ((*level++)->m_label, 0);
  EXPECT_EQ((*level++)->m_label, 1);
  EXPECT_EQ((*level)->m_label, 2);
}

namespace {

// `it++` yields the position before the step and leaves `it` where `++it` would.
template <class TIterator>
void ExpectPostIncrementSteps(TIterator it, const char* walk) {
  // The iterator comes in by value, so the caller's own stays put. It must not stand at the end,
  // because both it++ and std::next need an element to step over. The walk's name goes into the
  // trace to tell which call failed.
  SCOPED_TRACE(walk);
  // This copy has to keep its place while the other one moves, which is the multi-pass promise of
  // a forward iterator.
  const TIterator before = it;
  const TIterator old = it++;
  EXPECT_TRUE(old == before);
  EXPECT_TRUE(it == std::next(before));
  // If neither form of the increment moved at all, the two checks above would still pass; this one
  // would not.
  EXPECT_FALSE(it == before);
}

}  // namespace

// Every walk's post-increment, each form: the same step as the pre-increment, and the
// position before it.
TEST(IteratorConcepts, PostIncrementOfEveryWalkStepsAsThePreIncrementDoes) {
  auto tree = Parse(TestTree::kDemoShape);
  CNode& head = *tree;
  const CNode& constHead = head;
  ExpectPostIncrementSteps(head.begin(), "children");
  ExpectPostIncrementSteps(head.subtree().begin(), "pre-order");
  ExpectPostIncrementSteps(constHead.postorder_subtree().begin(), "post-order");
  ExpectPostIncrementSteps(head.inorder_subtree().begin(), "in-order");
  ExpectPostIncrementSteps(constHead.fullorder_subtree().begin(), "full order");
  ExpectPostIncrementSteps(head.breadth_first().begin(), "breadth first");
  ExpectPostIncrementSteps(head.typed_children<CNodeA>().begin(), "typed children");
  ExpectPostIncrementSteps(constHead.typed_subtree<CNodeA>().begin(), "typed subtree");
  ExpectPostIncrementSteps(head.subtree_with_depth().begin(), "with depth");
  ExpectPostIncrementSteps(constHead.fullorder_subtree_with_depth().begin(), "full order with depth");
  ExpectPostIncrementSteps(head.leaves().begin(), "leaves");
  ExpectPostIncrementSteps(constHead.level(2).begin(), "level");
  // The ancestors of node 6 start at its parent, node 2, and go on to the root, so there is a step
  // to take.
  ExpectPostIncrementSteps(Find(head, 6)->ancestors().begin(), "ancestors");
  ExpectPostIncrementSteps(std::as_const(*Find(head, 6)).ancestors().begin(), "const ancestors");
  // The child iterators also step back. Post-decrement from the end returns the end and leaves the
  // iterator on the last child, node 9. The separate copy is needed because the expression changes
  // the iterator it would be compared with.
  auto last = head.end();
  const auto end = last;
  EXPECT_TRUE(last-- == end);
  EXPECT_EQ(*last, Find(head, 9));
}

// A value-initialised element of the walks that yield structs names no node, at depth 0 on
// the way down.
TEST(IteratorConcepts, AValueInitialisedElementIsNullAtDepthZeroEntering) {
  // std::iter_value_t gives the element without the const that operator* adds. The empty braces
  // matter: they ask for value-initialisation, whose result the checks below pin down field by
  // field.
  const std::iter_value_t<CNode::depth_iterator> depth{};
  EXPECT_EQ(depth.node, nullptr);
  EXPECT_EQ(depth.depth, 0u);
  const std::iter_value_t<CNode::const_fullorder_depth_iterator> passWithDepth{};
  EXPECT_EQ(passWithDepth.node, nullptr);
  EXPECT_FALSE(passWithDepth.leaving);
  EXPECT_EQ(passWithDepth.depth, 0u);
  const std::iter_value_t<CNode::fullorder_iterator> pass{};
  EXPECT_EQ(pass.node, nullptr);
  EXPECT_FALSE(pass.leaving);
}

// A walk converted to its const form half way keeps everything it walks by: the bound of its
// subtree, the pass of a full-order walk, and the nodes a breadth-first walk has queued.
TEST(IteratorConcepts, AWalkConvertedToItsConstFormInMidWalkGoesOnAsItWould) {
  auto tree = Parse("n0(n1(n3(n7) n4) n2(n5 n6) n8)");
  // Node 1 sits in the middle of the tree, with 2 and 8 after it, so a walk that lost its bound
  // would have somewhere to run on to. Its own subtree in pre-order is 1, 3, 7, 4.
  CNode& start = *Find(*tree, 1);
  // Advances a copy of the iterator and lists what is left as text, with "-" after a node being
  // left, so "7" and "7-" are different entries. Text also lets the results of mutable and const
  // walks be compared directly. The end may be of another iterator type than the range's own.
  const auto rest = [](auto it, auto steps, auto end) {
    std::advance(it, steps);
    std::vector<std::string> passes;
    for (; it != end; ++it) {
      passes.push_back(std::to_string(TestTree::LabelOf(NodeOf(*it))) + (IsLeaving(*it) ? "-" : ""));
    }
    return passes;
  };
  // The subtree has four nodes, so 0 to 3 steps stand on an element each time and never on the
  // end.
  for (int steps = 0; steps < 4; ++steps) {
    SCOPED_TRACE(steps);
    const auto pre = start.subtree();
    // The left side is converted after stepping, the right side walks on unconverted. The
    // value-initialised end names no node, so the converted iterator itself must know where the
    // subtree stops; without that, 2, 5, 6 and 8 would follow.
    EXPECT_EQ(rest(CNode::const_deep_iterator(std::next(pre.begin(), steps)), 0, CNode::const_deep_iterator{}),
              rest(pre.begin(), steps, pre.end()));
    const auto post = start.postorder_subtree();
    EXPECT_EQ(rest(CNode::const_postorder_iterator(std::next(post.begin(), steps)), 0, CNode::const_postorder_iterator{}),
              rest(post.begin(), steps, post.end()));
    const auto in = start.inorder_subtree();
    EXPECT_EQ(rest(CNode::const_inorder_iterator(std::next(in.begin(), steps)), 0, CNode::const_inorder_iterator{}),
              rest(in.begin(), steps, in.end()));
    // The passes are 1, 3, 7, 7-, 3-, 4, 4-, 1-. After 3 steps the walk is leaving node 7, so a
    // conversion that dropped the pass would list 7 once more.
    const auto full = start.fullorder_subtree();
    EXPECT_EQ(rest(CNode::const_fullorder_iterator(std::next(full.begin(), steps)), 0, CNode::const_fullorder_iterator{}),
              rest(full.begin(), steps, full.end()));
    // This walk starts at the root and goes 0, 1, 2, 8, 3, 4, 5, 6, 7. Two extra steps put it past
    // node 1, so the children 3 and 4 of that node are still to come and the converted walk has to
    // know of them.
    const auto level = tree->breadth_first();
    EXPECT_EQ(rest(CNode::const_breadth_first_iterator(std::next(level.begin(), steps + 2)), 0,
                   CNode::const_breadth_first_iterator{}),
              rest(level.begin(), steps + 2, level.end()));
  }
}

// Two full-order iterators on the same node are equal only on the same pass.
TEST(IteratorConcepts, FullOrderIteratorsDifferOnTheirPass) {
  // A single node gives exactly two positions, entering and leaving, and then the end. The
  // iterators outlive the temporary range they come from, which the borrowed-range checks above
  // allow.
  auto tree = Parse("n0");
  auto entering = tree->fullorder_subtree().begin();
  auto leaving = std::next(entering);
  EXPECT_EQ((*entering).node, (*leaving).node);
  EXPECT_FALSE(entering == leaving);
  EXPECT_TRUE(std::next(leaving) == tree->fullorder_subtree().end());
}

// Child iterators are equal when they stand on the same child, wherever it has moved.
TEST(IteratorConcepts, ChildIteratorsOnAMovedChildStayEqual) {
  auto tree = Parse("n0(n1 n2(n3))");
  CNode* one = Find(*tree, 1);
  // Taken while node 1 is the first child of the root, and kept across the move to see that the
  // iterator still stands on it.
  const auto before = tree->PositionOf(one);
  CNode* two = Find(*tree, 2);
  // The tree becomes n0(n2(n3 n1)). Node 1 now has another parent and another index, and its
  // position is asked of the new parent.
  two->MoveChild(two->end(), one);
  EXPECT_TRUE(before == two->PositionOf(one));
  // Node 2 is now the first child of the root, the place node 1 had. An equality by parent and
  // index would wrongly hold here.
  EXPECT_FALSE(before == tree->PositionOf(two));
}

TEST(IteratorConcepts, MutableAndConstFormsCompareEqualAtTheSamePosition) {
  auto tree = Parse(TestTree::kDemoShape);
  const CNode& constTree = *tree;
  EXPECT_TRUE(CNode::const_iterator(tree->begin()) == constTree.begin());
  EXPECT_TRUE(CNode::const_deep_iterator(tree->deep_end()) == constTree.deep_end());
  // Written as a copy-initialisation, so it needs the implicit conversion from the mutable form.
  // The last check then compares a const iterator directly with a mutable one.
  CNode::const_typed_deep_iterator<CNodeA> typed = tree->typed_deep_begin<CNodeA>();
  EXPECT_TRUE(typed == constTree.typed_deep_begin<CNodeA>());
  EXPECT_TRUE(typed != tree->typed_deep_end<CNodeA>());
}

TEST(IteratorConcepts, ArrowReachesTheNodeOfEveryWalkThatYieldsOne) {
  auto tree = Parse(TestTree::kDemoShape);
  const CNode& constTree = *tree;
  EXPECT_EQ(tree->begin()->m_label, 1);
  EXPECT_EQ(std::next(constTree.begin())->m_label, 2);
  EXPECT_EQ(std::next(tree->deep_begin())->m_label, 1);
  // Post-order starts at the first leaf, and so does in-order, since node 3 has no children to
  // visit before it.
  EXPECT_EQ(constTree.postorder_begin()->m_label, 3);
  EXPECT_EQ(tree->inorder_subtree().begin()->m_label, 3);
  EXPECT_EQ(std::next(constTree.breadth_first().begin(), 2)->m_label, 2);
  // The CNodeB nodes come in pre-order as 4, 2, 5, so the second is node 2 although its label is
  // lower.
  EXPECT_EQ(std::next(tree->typed_subtree<TestTree::CNodeB>().begin())->m_label, 2);
  EXPECT_EQ(constTree.typed_begin<CNodeA>()->m_label, 1);
  EXPECT_EQ(std::next(tree->leaves().begin())->m_label, 4);
  EXPECT_EQ(constTree.level(2).begin()->m_label, 3);
  EXPECT_EQ(Find(*tree, 6)->ancestors().begin()->m_label, 2);
}

TEST(IteratorConcepts, ElementsBindToStructuredBindingsByValueAndByReference) {
  auto tree = Parse("n0(n1 n2)");
  std::vector<int> passes;
  // auto& can bind the temporary because operator* returns a const value: auto is deduced as
  // const, and a const reference keeps the temporary alive for the loop body.
  for (auto& [node, leaving] : tree->fullorder_subtree()) {
    // Leaving is recorded as the negated label. Zero has no negative, so the root's two passes
    // both read 0 and are told apart only by their place, first and last.
    passes.push_back(leaving ? -node->m_label : node->m_label);
  }
  for (const auto& [node, leaving] : std::as_const(*tree).fullorder_subtree()) {
    passes.push_back(leaving ? -node->m_label : node->m_label);
  }
  // Six passes from each loop, the mutable walk first and then the const one, in the same order.
  EXPECT_EQ(passes, (std::vector<int>{0, 1, -1, 2, -2, -0, 0, 1, -1, 2, -2, -0}));
  std::vector<std::size_t> depths;
  for (auto& [node, depth] : tree->subtree_with_depth()) {
    depths.push_back(depth);
    node->m_label += 10;  // the node is the tree's own, mutable through a mutable walk
  }
  for (const auto& [node, leaving, depth] : std::as_const(*tree).fullorder_subtree_with_depth()) {
    // Adding 100 marks the way out: leaving node 1 at depth 1 gives 101, and leaving the root
    // gives 100. The first three entries in the expected list come from the pre-order loop above.
    depths.push_back(leaving ? 100 + depth : depth);
  }
  EXPECT_EQ(depths, (std::vector<std::size_t>{0, 1, 1, 0, 1, 101, 1, 101, 100}));
  // The labels were raised by 10 through the bound pointer, so finding them here shows that the
  // copied element still points at the tree's own nodes.
  EXPECT_EQ(Labels(tree->subtree()), (std::vector<int>{10, 11, 12}));
}
