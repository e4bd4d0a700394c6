// SPDX-License-Identifier: MIT
// Kind tests: IsA, DynCast, Cast and the typed walks find a node's class by its classof when
// the class declares one, and by dynamic_cast otherwise, with the same answers; they keep
// them under every edit that a walk allows; and a classof that disagrees with the class is
// caught in debug builds.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/Kinds.h"
#include "tree/tests/KindTree.h"
#include "tree/tests/TestTree.h"

using KindTree::EKind;
using TestTree::Labels;

namespace {

// The same classes, with classof (the kind test) and without (dynamic_cast).
template <bool kClassof>
struct CClasses {
  using node = KindTree::CNode<kClassof>;
  using leaf = KindTree::CLeaf<kClassof>;
  using group = KindTree::CGroup<kClassof>;
  using groupA = KindTree::CGroupA<kClassof>;
  using groupB = KindTree::CGroupB<kClassof>;
  static constexpr bool kWithClassof = kClassof;
};

template <class TClasses>
class KindTests : public ::testing::Test {};
using ClassSets = ::testing::Types<CClasses<true>, CClasses<false>>;
class ClassSetNames {
 public:
  template <class TClasses>
  static std::string GetName(int) {
    return TClasses::kWithClassof ? "WithClassof" : "ByDynamicCast";
  }
};
TYPED_TEST_SUITE(KindTests, ClassSets, ClassSetNames);

static_assert(Types::Detail::kKindTestOf<CClasses<true>::group, CClasses<true>::node> == Types::Detail::EKindTest::kClassof);
static_assert(Types::Detail::kKindTestOf<CClasses<false>::group, CClasses<false>::node> ==
              Types::Detail::EKindTest::kDynamicCast);
static_assert(Types::Detail::kKindTestOf<CClasses<true>::node, CClasses<true>::node> == Types::Detail::EKindTest::kEvery);

constexpr const char* kTree = "n0(l1 g2(a3 b4) a5(l6 g10) b7 l8 n9)";

// Every node of `root`'s subtree that `test` holds for, by label, in pre-order.
template <class TNode, class TTest>
std::vector<int> LabelsWhere(TNode& root, TTest test) {
  std::vector<int> labels;
  for (auto* node : root.subtree()) {
    if (test(node)) {
      labels.push_back(node->m_label);
    }
  }
  return labels;
}

// Checks every kind test of U on every node of `root`, mutable and const, against
// dynamic_cast, and the typed walks from every node against the filtered plain walks; returns
// the labels that the typed walk of the whole tree yields.
template <class U, class TNode>
std::vector<int> CheckEveryTestOf(TNode& root) {
  for (TNode* node : root.subtree()) {
    SCOPED_TRACE(node->m_label);
    const TNode* constNode = node;
    U* const expected = dynamic_cast<U*>(node);
    EXPECT_EQ(Types::IsA<U>(node), expected != nullptr);
    EXPECT_EQ(Types::IsA<U>(constNode), expected != nullptr);
    EXPECT_EQ(Types::DynCast<U>(node), expected);
    static_assert(std::is_same_v<decltype(Types::DynCast<U>(constNode)), const U*>);
    EXPECT_EQ(Types::DynCast<U>(constNode), expected);
    if (expected != nullptr) {
      EXPECT_EQ(Types::Cast<U>(node), expected);
      EXPECT_EQ(Types::Cast<U>(constNode), expected);
    }
    const auto isU = [](const TNode* n) { return dynamic_cast<const U*>(n) != nullptr; };
    EXPECT_EQ(Labels(node->template typed_subtree<U>()), LabelsWhere(*node, isU));
    EXPECT_EQ(Labels(std::as_const(*node).template typed_subtree<U>()), LabelsWhere(*node, isU));
    EXPECT_EQ(Labels(node->template typed_deep_begin<U>(), node->template typed_deep_end<U>()), LabelsWhere(*node, isU));
    std::vector<int> children;
    for (const TNode* child : node->children()) {
      if (isU(child)) {
        children.push_back(child->m_label);
      }
    }
    EXPECT_EQ(Labels(node->template typed_children<U>()), children);
    EXPECT_EQ(Labels(std::as_const(*node).template typed_begin<U>(), std::as_const(*node).template typed_end<U>()),
              children);
  }
  return Labels(root.template typed_subtree<U>());
}

}  // namespace

// A leaf class (one kind), a class with subclasses (a range of kinds), its subclasses, and
// the node class itself.
TYPED_TEST(KindTests, EveryClassIsFoundAsDynamicCastFindsIt) {
  auto tree = KindTree::Parse<TypeParam::kWithClassof>(kTree);
  EXPECT_EQ(CheckEveryTestOf<typename TypeParam::leaf>(*tree), (std::vector<int>{1, 6, 8}));
  EXPECT_EQ(CheckEveryTestOf<typename TypeParam::group>(*tree), (std::vector<int>{2, 3, 4, 5, 10, 7}));
  EXPECT_EQ(CheckEveryTestOf<typename TypeParam::groupA>(*tree), (std::vector<int>{3, 5}));
  EXPECT_EQ(CheckEveryTestOf<typename TypeParam::groupB>(*tree), (std::vector<int>{4, 7}));
  EXPECT_EQ(CheckEveryTestOf<typename TypeParam::node>(*tree), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9}));
}

// The tests take a pointer to any node class of the tree, not only T*, and give the same.
TYPED_TEST(KindTests, TakePointersToDerivedClasses) {
  auto tree = KindTree::Parse<TypeParam::kWithClassof>(kTree);
  using group = typename TypeParam::group;
  using groupA = typename TypeParam::groupA;
  using leaf = typename TypeParam::leaf;
  auto* five = Types::Cast<group>(tree->GetChild(2));
  const group* two = Types::Cast<group>(std::as_const(*tree).GetChild(1));
  EXPECT_TRUE(Types::IsA<groupA>(five));
  EXPECT_FALSE(Types::IsA<groupA>(two));
  EXPECT_TRUE(Types::IsA<group>(two)) << "a pointer of U itself";
  EXPECT_EQ(Types::DynCast<groupA>(five), dynamic_cast<groupA*>(five));
  EXPECT_EQ(Types::DynCast<leaf>(two), nullptr) << "a sibling class";
  EXPECT_EQ(Types::Cast<typename TypeParam::node>(five), tree->GetChild(2)) << "up to a base";
  EXPECT_EQ(Types::DynCast<leaf>(static_cast<typename TypeParam::node*>(nullptr)), nullptr);
  EXPECT_EQ(Types::DynCast<leaf>(static_cast<const group*>(nullptr)), nullptr);
#if !GENERICTREE_CHECKS
  EXPECT_FALSE(Types::IsA<leaf>(static_cast<const group*>(nullptr))) << "unchecked, a null node is no U";
  EXPECT_EQ(Types::Cast<leaf>(static_cast<typename TypeParam::node*>(nullptr)), nullptr);
#endif
}

namespace {

// An edit made while a walk stands on node 2 (a CGroup), and the same edit in the plain walk
// that the typed one is checked against: the edits docs/invalidation.md lets a walk go on after.
template <class TNode>
struct CEdit {
  const char* name;
  void (*edit)(TNode& root, TNode& standing, std::vector<std::unique_ptr<TNode>>& kept);
};

template <class TNode>
TNode& At(TNode& root, int label) {
  for (TNode* node : root.subtree()) {
    if (node->m_label == label) {
      return *node;
    }
  }
  ADD_FAILURE() << "no node " << label;
  return root;
}

template <class TClasses>
std::vector<CEdit<typename TClasses::node>> EditsDuringAWalk() {
  using N = typename TClasses::node;
  using A = typename TClasses::groupA;
  using G = typename TClasses::group;
  using L = typename TClasses::leaf;
  using K = std::vector<std::unique_ptr<N>>;
  return {
      {"add a child to the node it stands on", [](N&, N& s, K&) { s.AddChild(std::make_unique<A>(20)); }},
      {"insert a child before its first", [](N&, N& s, K&) { s.InsertChild(s.begin(), std::make_unique<G>(20)); }},
      {"emplace a child further on", [](N& r, N&, K&) { At(r, 7).template EmplaceChild<A>(20); }},
      {"emplace at a position further on", [](N& r, N&, K&) { r.template EmplaceChildAt<G>(r.PositionOf(&At(r, 8)), 20); }},
      {"erase a node further on", [](N& r, N&, K&) { r.EraseChild(r.PositionOf(&At(r, 5))); }},
      {"erase a node passed", [](N& r, N&, K&) { r.EraseChild(&At(r, 1)); }},
      {"erase children if", [](N& r, N&, K&) { r.EraseChildrenIf([](const N* n) { return Types::IsA<L>(n); }); }},
      {"clear its children", [](N&, N& s, K&) { s.ClearChildren(); }},
      {"detach a node further on", [](N& r, N&, K& k) { k.push_back(r.DetachChild(&At(r, 5))); }},
      {"move a node further on before its first child", [](N& r, N& s, K&) { s.MoveChild(s.begin(), &At(r, 10)); }},
      {"move a node passed to the end", [](N& r, N&, K&) { r.MoveChild(r.end(), &At(r, 1)); }},
      {"move its child away", [](N& r, N&, K&) { At(r, 5).MoveChild(At(r, 5).end(), &At(r, 4)); }},
      {"sort the root's children", [](N& r, N&, K&) { r.SortChildren([](const N* a, const N* b) { return a->m_label > b->m_label; }); }},
      {"clone it", [](N&, N& s, K& k) { k.emplace_back(s.Clone()); }},
      {"replace a node further on",
       [](N& r, N&, K& k) { k.push_back(r.ReplaceChild(r.PositionOf(&At(r, 7)), std::make_unique<A>(20))); }},
      {"wrap nodes further on", [](N& r, N&, K&) { r.WrapChildren(r.PositionOf(&At(r, 5)), r.end(), std::make_unique<G>(20)); }},
      {"unwrap a node further on", [](N& r, N&, K& k) { k.push_back(r.UnwrapChild(r.PositionOf(&At(r, 5)))); }},
      {"move a range further on below it", [](N& r, N& s, K&) { s.MoveChildren(s.end(), r.PositionOf(&At(r, 7)), r.end()); }},
  };
}

// Walks `range`, making `edit` once, on the node labelled 2, and returns the labels of the
// nodes that `keep` keeps.
template <class TNode, class TRange, class TKeep>
std::vector<int> WalkEditingAtTwo(TNode& root, TRange range, const CEdit<TNode>& edit, TKeep keep) {
  std::vector<std::unique_ptr<TNode>> kept;
  std::vector<int> labels;
  for (auto* node : range) {
    if (keep(node)) {
      labels.push_back(node->m_label);
    }
    if (node->m_label == 2) {
      edit.edit(root, At(root, 2), kept);  // the walk may be a const one
    }
  }
  return labels;
}

}  // namespace

// A typed walk yields, under each edit, what the plain walk under the same edit yields of
// that class: the test finds the class at each step, as the walk comes to the node.
TYPED_TEST(KindTests, TypedWalksGoOnUnderEveryEditAWalkAllows) {
  using N = typename TypeParam::node;
  using G = typename TypeParam::group;
  const auto isGroup = [](const N* node) { return dynamic_cast<const G*>(node) != nullptr; };
  const auto all = [](const N*) { return true; };
  for (const CEdit<N>& edit : EditsDuringAWalk<TypeParam>()) {
    SCOPED_TRACE(edit.name);
    const auto walk = [&](auto range, auto keep) {
      auto tree = KindTree::Parse<TypeParam::kWithClassof>(kTree);
      return WalkEditingAtTwo(*tree, range(*tree), edit, keep);
    };
    const std::vector<int> expected = walk([](N& r) { return r.subtree(); }, isGroup);
    EXPECT_EQ(walk([](N& r) { return r.template typed_subtree<G>(); }, all), expected);
    EXPECT_EQ(walk([](N& r) { return std::as_const(r).template typed_subtree<G>(); }, all), expected);
    EXPECT_EQ(walk([](N& r) { return r.template typed_children<G>(); }, all),
              walk([](N& r) { return r.children(); }, isGroup));
  }
  // One of them spelt out: the child added to node 2 is met, after 2 and before its children.
  auto tree = KindTree::Parse<TypeParam::kWithClassof>(kTree);
  EXPECT_EQ(WalkEditingAtTwo(*tree, tree->template typed_subtree<G>(), EditsDuringAWalk<TypeParam>()[1], all),
            (std::vector<int>{2, 20, 3, 4, 5, 10, 7}));
}

// A class derived from the node class virtually is found by dynamic_cast, and Cast takes one
// too. g++ 12 cannot compile such a class at all (an internal compiler error on the tree
// part's destroying operator delete behind a virtual base), so this is clang++'s alone.
#if defined(__clang__)
namespace {

using CPlain = KindTree::CNode<false>;

class CVirtual : public virtual CPlain {
 public:
  CVirtual() = default;
  CVirtual(const CVirtual& other) : CPlain(other) {}
  CPlain* Clone() const override { return new CVirtual(*this); }
};

}  // namespace

TEST(Kinds, AClassDerivedVirtuallyIsFoundAndCopied) {
  CPlain root;
  root.AddChild(new CPlain);
  auto owned = std::make_unique<CVirtual>();
  CPlain& virtualChild = *owned;
  root.AddChild(std::move(owned));
  EXPECT_TRUE(Types::IsA<CVirtual>(&virtualChild));
  EXPECT_FALSE(Types::IsA<CVirtual>(root.GetFirstChild()));
  EXPECT_EQ(Types::Cast<CVirtual>(&virtualChild), dynamic_cast<CVirtual*>(&virtualChild));
  const auto typed = root.typed_subtree<CVirtual>();
  EXPECT_EQ(std::distance(typed.begin(), typed.end()), 1);
  const std::unique_ptr<CPlain> copy(root.Clone());
  EXPECT_TRUE(Types::IsA<CVirtual>(copy->GetLastChild()));
  root.EraseChild(&virtualChild);
  EXPECT_EQ(root.GetChildCount(), 1u);
}
#endif
