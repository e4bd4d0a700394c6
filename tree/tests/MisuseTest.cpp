// SPDX-License-Identifier: MIT
// Every precondition that one comparison can check stops the program with a line naming the
// operation and what is wrong, in debug builds and in hardened optimised builds alike; the
// checks that climb to the root, in debug builds only.

#include <gtest/gtest.h>

#include <csignal>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "tree/GenericTree.h"
#include "tree/Kinds.h"
#include "tree/tests/KindTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::Find;
using TestTree::Parse;

// A plain optimised build checks nothing: there each misuse is undefined behaviour, which the
// compiler may see and warn of, so the table is not even compiled.
#if GENERICTREE_CHECKS

namespace {

// A node whose destructor erases another node, a sibling of its own.
struct CEraser : CNode {
  CEraser(int label, CNode* parent, CNode* victim) : CNode(label), m_parent(parent), m_victim(victim) {}
  ~CEraser() override { m_parent->EraseChild(m_parent->PositionOf(m_victim)); }
  CNode* m_parent;
  CNode* m_victim;
};

// A class that derives from the node class's tree without being a node class itself.
struct CScene : Types::CGenericTree<CNode> {
  virtual ~CScene() = default;
  CNode* Clone() const override { return nullptr; }
};

// n0(n1(n2) a3), built afresh for each misuse (each runs in a child process of its own).
struct CFixture {
  std::unique_ptr<CNode> m_tree = Parse("n0(n1(n2) a3)");
  std::unique_ptr<CNode> m_other = Parse("n7(n8)");
  CNode& Root() const { return *m_tree; }
  CNode& At(int label) const { return *Find(label < 7 ? *m_tree : *m_other, label); }
};

// A std::unique_ptr that claims a node the tree owns already: the edit must refuse it, and
// stops the program before the pointer could delete it.
std::unique_ptr<CNode> Owning(CNode& node) { return std::unique_ptr<CNode>(&node); }

struct CForgotToOverride : CNodeA {
  using CNodeA::CNodeA;
};

struct CReturnsNull : CNode {
  using CNode::CNode;
  CNode* Clone() const override { return nullptr; }
};

// Kind tests: classes whose classof disagrees with their class.
using CKindNode = KindTree::CNode<true>;
using CKindLeaf = KindTree::CLeaf<true>;
using CKindGroup = KindTree::CGroup<true>;

// Says it is a leaf, but is not a CLeaf.
struct CMislabelled : CKindNode {
  CMislabelled() : CKindNode(KindTree::EKind::kLeaf, 1) {}
  CKindNode* Clone() const override { return new CMislabelled(*this); }
};

// A CGroup that says it is a plain node: CGroup's classof misses it.
struct CUnlabelledGroup : CKindGroup {
  CUnlabelledGroup() : CKindGroup(KindTree::EKind::kNode, 1) {}
  CKindNode* Clone() const override { return new CUnlabelledGroup(*this); }
};

// Declares no classof of its own, so it answers with CGroup's, which holds for every group.
struct CGroupC : CKindGroup {
  CGroupC() : CKindGroup(KindTree::EKind::kGroupA, 1) {}
  CKindNode* Clone() const override { return new CGroupC(*this); }
};

struct CMisuse {
  const char* name;
  void (*misuse)(const CFixture& f);
  const char* message;  // what the one line on standard error says
  bool climbs;          // an O(depth) check or a dynamic_cast: debug builds only
};

const CMisuse kMisuses[] = {
    {"add a null child", [](const CFixture& f) { f.Root().AddChild(static_cast<CNode*>(nullptr)); },
     "GenericTree: AddChild: null child", false},
    {"add a child that has a parent", [](const CFixture& f) { f.Root().AddChild(&f.At(2)); },
     "GenericTree: AddChild: child has a parent", false},
    {"add a node to itself", [](const CFixture& f) { f.Root().AddChild(&f.Root()); },
     "GenericTree: AddChild: child is this node", false},
    {"insert a child that has a parent", [](const CFixture& f) { f.Root().InsertChild(f.Root().begin(), &f.At(8)); },
     "GenericTree: InsertChild: child has a parent", false},
    {"insert before another node's child",
     [](const CFixture& f) { f.Root().InsertChild(f.At(1).begin(), std::make_unique<CNode>(9)); },
     "GenericTree: InsertChild: position is not one of this node's children", false},
    {"insert at another node's end()",
     [](const CFixture& f) { f.Root().InsertChild(f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: InsertChild: position is not one of this node's children", false},
    {"detach a grandchild", [](const CFixture& f) { static_cast<void>(f.Root().DetachChild(&f.At(2))); },
     "GenericTree: DetachChild: not a child of this node", false},
    {"detach another tree's node", [](const CFixture& f) { static_cast<void>(f.Root().DetachChild(&f.At(8))); },
     "GenericTree: DetachChild: not a child of this node", false},
    {"erase another node's child", [](const CFixture& f) { f.Root().EraseChild(f.At(1).begin()); },
     "GenericTree: EraseChild: not a child of this node", false},
    {"erase at end()", [](const CFixture& f) { f.Root().EraseChild(f.Root().end()); },
     "GenericTree: EraseChild: position is end", false},
    {"move a root", [](const CFixture& f) { f.Root().MoveChild(f.Root().end(), f.m_other.get()); },
     "GenericTree: MoveChild: node is null or a root", false},
    {"move a node under itself", [](const CFixture& f) { f.At(1).MoveChild(f.At(1).end(), &f.At(1)); },
     "GenericTree: MoveChild: node is this node", false},
    {"move before another node's child", [](const CFixture& f) { f.Root().MoveChild(f.At(7).begin(), &f.At(2)); },
     "GenericTree: MoveChild: position is not one of this node's children", false},
    {"move to another tree's end()", [](const CFixture& f) { f.Root().MoveChild(f.At(7).end(), &f.At(2)); },
     "GenericTree: MoveChild: position is not one of this node's children", false},
    {"ask a grandchild's position", [](const CFixture& f) { static_cast<void>(f.Root().PositionOf(&f.At(2))); },
     "GenericTree: PositionOf: not a child of this node", false},
    {"ask what follows a grandchild", [](const CFixture& f) { static_cast<void>(f.Root().NextAfterChild(&f.At(2))); },
     "GenericTree: NextAfterChild: not a child of this node", false},

    // Reshaping.
    {"erase a grandchild by pointer", [](const CFixture& f) { f.Root().EraseChild(&f.At(2)); },
     "GenericTree: EraseChild: not a child of this node", false},
    {"erase a null child", [](const CFixture& f) { f.Root().EraseChild(static_cast<CNode*>(nullptr)); },
     "GenericTree: EraseChild: not a child of this node", false},
    {"emplace before another node's child", [](const CFixture& f) { f.Root().EmplaceChildAt(f.At(1).begin(), 9); },
     "GenericTree: EmplaceChildAt: position is not one of this node's children", false},
    {"emplace at another node's end()", [](const CFixture& f) { f.Root().EmplaceChild(f.At(1).end(), 9); },
     "GenericTree: EmplaceChildAt: position is not one of this node's children", false},
    {"replace at end()",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().end(), std::make_unique<CNode>(9))); },
     "GenericTree: ReplaceChild: position is end", false},
    {"replace another node's child",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.At(1).begin(), std::make_unique<CNode>(9))); },
     "GenericTree: ReplaceChild: position is not one of this node's children", false},
    {"replace with null",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().begin(), std::unique_ptr<CNode>())); },
     "GenericTree: ReplaceChild: null child", false},
    {"replace with a node that has a parent",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().begin(), Owning(f.At(8)))); },
     "GenericTree: ReplaceChild: child has a parent", false},
    {"wrap with a node that has a parent",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.Root().end(), Owning(f.At(8))); },
     "GenericTree: WrapChildren: child has a parent", false},
    {"wrap with null",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.Root().end(), std::unique_ptr<CNode>()); },
     "GenericTree: WrapChildren: null child", false},
    {"wrap another node's children",
     [](const CFixture& f) { f.Root().WrapChildren(f.At(1).begin(), f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: WrapChildren: position is not one of this node's children", false},
    {"wrap a range that ends in another list",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: WrapChildren: last is not a position among first's siblings", false},
    {"wrap a range that ends before it starts",
     [](const CFixture& f) {
       f.Root().WrapChildren(f.Root().PositionOf(&f.At(3)), f.Root().begin(), std::make_unique<CNode>(9));
     },
     "GenericTree: WrapChildren: last comes before first", true},
    {"wrap under its own root",
     [](const CFixture& f) { f.At(1).WrapChildren(f.At(1).begin(), f.At(1).end(), Owning(f.Root())); },
     "GenericTree: WrapChildren: child is an ancestor of this node", true},
    {"unwrap at end()", [](const CFixture& f) { static_cast<void>(f.Root().UnwrapChild(f.Root().end())); },
     "GenericTree: UnwrapChild: position is end", false},
    {"unwrap another node's child", [](const CFixture& f) { static_cast<void>(f.Root().UnwrapChild(f.At(1).begin())); },
     "GenericTree: UnwrapChild: position is not one of this node's children", false},
    {"move children before another node's child",
     [](const CFixture& f) { f.Root().MoveChildren(f.At(7).begin(), f.At(1).begin(), f.At(1).end()); },
     "GenericTree: MoveChildren: position is not one of this node's children", false},
    {"move children of a range that ends in another list",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().end(), f.At(1).begin(), f.Root().end()); },
     "GenericTree: MoveChildren: last is not a position among first's siblings", false},
    {"move children of a range that starts at an end()",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().end(), f.At(1).end(), f.At(1).begin()); },
     "GenericTree: MoveChildren: first is an end", false},
    {"move children of a range that ends before it starts",
     [](const CFixture& f) { f.At(7).MoveChildren(f.At(7).end(), f.Root().PositionOf(&f.At(3)), f.Root().begin()); },
     "GenericTree: MoveChildren: last comes before first", true},
    {"move children into their own subtree",
     [](const CFixture& f) { f.At(2).MoveChildren(f.At(2).end(), f.Root().begin(), f.Root().end()); },
     "GenericTree: MoveChildren: the range holds this node or one of its ancestors", true},
    {"move children before one of them",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().PositionOf(&f.At(3)), f.Root().begin(), f.Root().end()); },
     "GenericTree: MoveChildren: position is inside the range", true},

    // The new walks at their ends, and the free functions.
    {"step an ancestor iterator at its end", [](const CFixture& f) { ++f.Root().ancestors().end(); },
     "GenericTree: ancestor iterator \\+\\+: stepped at its end", false},
    {"dereference an ancestor iterator at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).ancestors().begin()); },
     "GenericTree: ancestor iterator \\*: dereferenced at its end", false},
    {"step a depth walk at its end", [](const CFixture& f) { ++f.Root().subtree_with_depth().end(); },
     "GenericTree: depth walk iterator \\+\\+: stepped at its end", false},
    {"dereference a full-order depth walk at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).fullorder_subtree_with_depth().end()); },
     "GenericTree: depth walk iterator \\*: dereferenced at its end", false},
    {"step a leaf iterator at its end", [](const CFixture& f) { ++f.Root().leaves().end(); },
     "GenericTree: leaf iterator \\+\\+: stepped at its end", false},
    {"dereference an empty level", [](const CFixture& f) { static_cast<void>(*f.Root().level(5).begin()); },
     "GenericTree: level iterator \\*: dereferenced at its end", false},
    {"ask the common ancestor of null",
     [](const CFixture& f) { static_cast<void>(Types::LowestCommonAncestor(&f.Root(), static_cast<CNode*>(nullptr))); },
     "GenericTree: LowestCommonAncestor: null node", false},
    {"copy a class that does not override Clone()",
     [](const CFixture&) { static_cast<void>(Types::CloneUnique(CForgotToOverride(1))); },
     "GenericTree: CloneUnique: Clone\\(\\) returned an object of another class.*CForgotToOverride", false},
    {"copy a class whose Clone() returns null", [](const CFixture&) { static_cast<void>(Types::CloneUnique(CReturnsNull(1))); },
     "GenericTree: CloneUnique: Clone\\(\\) returned null.*CReturnsNull", false},

    {"destroy a node that has a parent", [](const CFixture& f) { delete &f.At(3); },
     "GenericTree: ~CGenericTree: destroyed while it has a parent", false},
    {"step a child iterator at its end", [](const CFixture& f) { ++f.Root().end(); },
     "GenericTree: child iterator \\+\\+: stepped at its end", false},
    {"dereference a child iterator at its end", [](const CFixture& f) { static_cast<void>(*f.At(2).begin()); },
     "GenericTree: child iterator \\*: dereferenced at its end", false},
    {"step a child iterator back at its beginning", [](const CFixture& f) { --f.Root().begin(); },
     "GenericTree: child iterator --: stepped back at the beginning", false},
    {"step a typed iterator at its end", [](const CFixture& f) { ++f.Root().typed_end<CNodeA>(); },
     "GenericTree: typed iterator \\+\\+: stepped at its end", false},
    {"dereference a typed deep iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.At(1).typed_deep_end<CNode>()); },
     "GenericTree: typed iterator \\*: dereferenced at its end", false},
    {"step a post-order iterator at its end", [](const CFixture& f) { ++f.Root().postorder_end(); },
     "GenericTree: walk iterator \\+\\+: stepped at its end", false},
    {"dereference a post-order iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().postorder_subtree().end()); },
     "GenericTree: walk iterator \\*: dereferenced at its end", false},
    {"step an in-order iterator at its end", [](const CFixture& f) { ++std::as_const(f.Root()).inorder_end(); },
     "GenericTree: walk iterator \\+\\+: stepped at its end", false},
    {"step a full-order iterator at its end", [](const CFixture& f) { ++f.Root().fullorder_subtree().end(); },
     "GenericTree: fullorder iterator \\+\\+: stepped at its end", false},
    {"dereference a full-order iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().fullorder_subtree().end()); },
     "GenericTree: fullorder iterator \\*: dereferenced at its end", false},
    {"step a breadth-first iterator at its end", [](const CFixture& f) { ++f.Root().breadth_first().end(); },
     "GenericTree: breadth-first iterator \\+\\+: stepped at its end", false},
    {"dereference a breadth-first iterator at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).breadth_first().end()); },
     "GenericTree: breadth-first iterator \\*: dereferenced at its end", false},
    {"skip a subtree at the end of a walk", [](const CFixture& f) { f.Root().subtree().end().skip_subtree(); },
     "GenericTree: deep iterator skip_subtree: called at its end", false},
    {"add an ancestor below its descendant", [](const CFixture& f) {
       auto root = Parse("n5(n6)");
       Find(*root, 6)->AddChild(root.get());
       static_cast<void>(f);
     },
     "GenericTree: AddChild: child is an ancestor of this node", true},
    {"move a node into its own subtree", [](const CFixture& f) { f.At(2).MoveChild(f.At(2).end(), &f.At(1)); },
     "GenericTree: MoveChild: node is an ancestor of this node", true},
    {"step back from a leaf's end()", [](const CFixture& f) { --f.At(2).end(); },
     "GenericTree: child iterator --: stepped back at the beginning", false},
    {"step back from a default child iterator", [](const CFixture&) { --CNode::iterator{}; },
     "GenericTree: child iterator --: stepped back at the beginning", false},
    {"erase the current child inside a range-for",
     [](const CFixture& f) {
       for (CNode* child : f.Root().children()) {
         f.Root().EraseChild(f.Root().PositionOf(child));
       }
     },
     "GenericTree: child iterator \\+\\+: the child it stands on was destroyed", false},
    {"erase the node a deep walk stands on",
     [](const CFixture& f) {
       for (CNode* node : f.Root().subtree()) {
         if (node->m_label == 1) {
           f.Root().EraseChild(f.Root().PositionOf(node));
         }
       }
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false},
    {"detach the node a post-order walk stands on",
     [](const CFixture& f) {
       std::unique_ptr<CNode> detached;
       for (CNode* node : f.Root().postorder_subtree()) {
         if (node->m_label == 1) {
           detached = f.Root().DetachChild(node);
         }
       }
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was detached or moved", false},
    {"move the node a full-order walk stands on",
     [](const CFixture& f) {
       for (auto [node, leaving] : f.Root().fullorder_subtree()) {
         if (node->m_label == 2 && !leaving) {
           f.At(8).MoveChild(f.At(8).end(), node);
         }
       }
     },
     "GenericTree: fullorder iterator \\+\\+: the node it stands on was detached or moved", false},
    {"erase the node a breadth-first walk stands on",
     [](const CFixture& f) {
       for (CNode* node : f.Root().breadth_first()) {
         if (node->m_label == 3) {
           f.Root().EraseChild(f.Root().PositionOf(node));
         }
       }
     },
     "GenericTree: breadth-first iterator \\+\\+: the node it stands on was destroyed", false},
    {"a destructor that erases the sibling to be destroyed next",
     [](const CFixture& f) {
       CNode& parent = f.At(1);
       parent.InsertChild(parent.begin(), std::make_unique<CEraser>(9, &parent, &f.At(2)));
       parent.ClearChildren();
     },
     "GenericTree: destroying children: a destructor erased, moved or inserted the sibling to be destroyed next", false},
    {"ask whether null is a node of a class", [](const CFixture&) { static_cast<void>(Types::IsA<CNodeA>(static_cast<CNode*>(nullptr))); },
     "GenericTree: IsA: null node", false},
    {"cast null to a class", [](const CFixture&) { static_cast<void>(Types::Cast<CKindLeaf>(static_cast<const CKindNode*>(nullptr))); },
     "GenericTree: Cast: null node", false},
    {"cast a node to a class it is not", [](const CFixture& f) { static_cast<void>(Types::Cast<CNodeA>(&f.At(1))); },
     "GenericTree: Cast: the node is not a U: U is .*CNodeA, the node a .*CNode", false},
    {"cast a node to a class whose classof is false for it",
     [](const CFixture&) {
       const KindTree::CGroupA<true> node;
       static_cast<void>(Types::Cast<CKindLeaf>(&node));
     },
     "GenericTree: Cast: the node is not a U", false},
    {"a classof true for a node of another class, in a walk",
     [](const CFixture&) {
       CKindNode root;
       root.AddChild(std::make_unique<CMislabelled>());
       for (CKindLeaf* leaf : root.typed_subtree<CKindLeaf>()) {
         static_cast<void>(leaf);
       }
     },
     "GenericTree: typed walk: classof disagrees with the node's class: .*CLeaf.*::classof is true for a node of "
     "class .*CMislabelled", true},
    {"a classof false for a node of its class, in typed children",
     [](const CFixture&) {
       CKindNode root;
       root.AddChild(std::make_unique<CUnlabelledGroup>());
       static_cast<void>(std::as_const(root).typed_children<CKindGroup>().empty());
     },
     "GenericTree: typed walk: classof disagrees with the node's class: .*CGroup.*::classof is false for a node of "
     "class .*CUnlabelledGroup", true},
    {"a classof inherited from a base class, in IsA",
     [](const CFixture&) {
       const KindTree::CGroupA<true> node;
       static_cast<void>(Types::IsA<CGroupC>(&node));
     },
     "GenericTree: IsA: classof disagrees with the node's class: .*CGroupC::classof is true for a node of class "
     ".*CSubgroup", true},
    {"a wrong classof in DynCast",
     [](const CFixture&) {
       CMislabelled node;
       static_cast<void>(Types::DynCast<CKindLeaf>(&node));
     },
     "GenericTree: DynCast: classof disagrees", true},
    {"a class that derives from another node class's tree",
     [](const CFixture& f) {
       CScene scene;
       scene.AddChild(f.m_tree->DetachChild(&f.At(3)));
     },
     "GenericTree: AddChild: this node is not a T: it derives from CGenericTree<T> but not from T: .*CScene", true},
};

// Names the row in the test's listing.
void PrintTo(const CMisuse& row, std::ostream* out) { *out << row.name; }

class Misuse : public ::testing::TestWithParam<CMisuse> {};

}  // namespace

TEST_P(Misuse, StopsTheProgramWithALineNamingIt) {
  const CMisuse& misuse = GetParam();
#if !GENERICTREE_DEBUG_CHECKS
  if (misuse.climbs) {
    GTEST_SKIP() << "a check that climbs the tree or casts: debug builds only";
  }
#endif
  // Aborts, with its message: not merely any exit.
  EXPECT_EXIT(misuse.misuse(CFixture{}), ::testing::KilledBySignal(SIGABRT), misuse.message);
}

INSTANTIATE_TEST_SUITE_P(Table, Misuse, ::testing::ValuesIn(kMisuses), [](const ::testing::TestParamInfo<CMisuse>& row) {
  std::string name;
  for (const char* c = row.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
});

#endif  // GENERICTREE_CHECKS

// The build this test is compiled in says, apart from the library's own logic, whether the
// checks must be on: so that checks compiled out of a debug or hardened build fail here
// instead of skipping the table above.
TEST(Misuse, ChecksAreOnInDebugAndHardenedBuildsAndOffInPlainReleaseBuilds) {
  EXPECT_EQ(GENERICTREE_CHECKS, GENERICTREE_TEST_EXPECTS_CHECKS);
  EXPECT_EQ(GENERICTREE_DEBUG_CHECKS, GENERICTREE_TEST_EXPECTS_DEBUG_CHECKS);
}

TEST(Misuse, ARootWithChildrenMayBeAddedElsewhere) {
  auto root = Parse("n5(n6)");
  auto other = Parse("n7");
  other->AddChild(std::move(root));
  EXPECT_EQ(TestTree::Describe(*other), "n7(n5(n6))");
}
