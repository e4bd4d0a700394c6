// SPDX-License-Identifier: MIT
// Every precondition that one comparison can check stops the program with a line naming the
// operation and what is wrong, in debug builds and in hardened optimised builds alike; the
// checks that climb to the root, in debug builds only.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tree/CloneUnique.h"
#include "tree/CommonAncestor.h"
#include "tree/GenericTree.h"
#include "tree/Kinds.h"
#include "tree/Swap.h"
#include "tree/tests/KindTree.h"
#include "tree/tests/TestTree.h"
#include "visitors/TraversalStrategies.h"
#if GENERICTREE_PMR
#include <cstring>
#include <memory_resource>

#include "tree/Resource.h"
#include "tree/tests/ResourceNodes.h"
#endif

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CEditsWhenDestroyed;
using TestTree::Find;
using TestTree::Parse;

// A plain optimised build checks nothing: there each misuse is undefined behaviour, which the
// compiler may see and warn of, so the table is not even compiled.
#if GENERICTREE_CHECKS

namespace {

// A class that derives from the node class's tree without being a node class itself.
struct CScene : Types::CGenericTree<CNode> {
  virtual ~CScene() = default;
  // This Clone() serves to make CScene a class that can be instantiated. The one row that builds a
  // CScene calls AddChild on it and copies nothing, so the null it returns does not reach a caller
  // there.
  CNode* Clone() const override { return nullptr; }
};

// n0(n1(n2) a3), built afresh for each misuse (each runs in a child process of its own).
struct CFixture {
  // The labels of the two trees do not overlap: 0 to 3 here, 7 and 8 in m_other. At() depends on
  // that to tell from a label alone which tree to search.
  std::unique_ptr<CNode> m_tree = Parse("n0(n1(n2) a3)");
  std::unique_ptr<CNode> m_other = Parse("n7(n8)");
  // A misuse gets its fixture by const reference, yet must edit the trees. The constness of a
  // std::unique_ptr does not extend to the node it points to, so a const member function can hand
  // out a mutable node.
  CNode& Root() const { return *m_tree; }
  // Labels below 7 are looked up in m_tree, the others in m_other: At(2) searches n0's tree and
  // At(8) searches n7's. The result of Find is dereferenced at once, so the label must be in that
  // tree at the time of the call. A node that a misuse has moved to the other tree, or one made
  // later with label 9 or 10 under n0, cannot be reached this way.
  CNode& At(int label) const { return *Find(label < 7 ? *m_tree : *m_other, label); }
};

// Clears n1's children: a first one, whose destructor makes `edit(n1, n2)`, and n2, the
// sibling to be destroyed next.
void ClearWithAnEditingDestructor(const CFixture& f, const std::function<void(CNode&, CNode&)>& edit) {
  // Both references are taken before the edit, because the lambda below uses them while the list
  // is already being cleared. They stay valid up to that point: n1 is not destroyed here, and n2
  // comes after the new node.
  CNode& parent = f.At(1);
  CNode& next = f.At(2);
  // Inserting at begin() gives n1(9 2), so node 9 is destroyed first and its destructor runs
  // `edit` while n2 is still waiting. The lambda captures by reference, which holds because
  // ClearChildren() below runs it before this function returns.
  parent.InsertChild(parent.begin(), std::make_unique<CEditsWhenDestroyed>(9, [&] { edit(parent, next); }));
  parent.ClearChildren();
}

// A std::unique_ptr that claims a node the tree owns already: the edit must refuse it, and
// stops the program before the pointer could delete it.
std::unique_ptr<CNode> Owning(CNode& node) { return std::unique_ptr<CNode>(&node); }

// With no Clone() of its own, the class answers with the inherited one, which knows nothing of
// CForgotToOverride and so makes an object of a base class. The rows that copy it expect the
// message to name this class as the one whose copy went wrong.
struct CForgotToOverride : CNodeA {
  using CNodeA::CNodeA;
};

struct CReturnsNull : CNode {
  using CNode::CNode;
  // The null is what the copying code must notice. One row reaches it by CloneUnique on a lone
  // node, another by CopyWith, where the node lies deep in a tree that is being copied, and the
  // two expect different messages.
  CNode* Clone() const override { return nullptr; }
};

// Kind tests: classes whose classof disagrees with their class.
using CKindNode = KindTree::CNode<true>;
using CKindLeaf = KindTree::CLeaf<true>;
using CKindGroup = KindTree::CGroup<true>;

// Says it is a leaf, but is not a CLeaf.
struct CMislabelled : CKindNode {
  // The protected constructor of CNode takes any kind, so kLeaf can be given to a class outside
  // CLeaf. CLeaf's classof then holds for the node while a dynamic_cast to CLeaf gives null, and
  // that contradiction is what the debug check reports.
  CMislabelled() : CKindNode(KindTree::EKind::kLeaf, 1) {}
  CKindNode* Clone() const override { return new CMislabelled(*this); }
};

// A CGroup that says it is a plain node: CGroup's classof misses it.
struct CUnlabelledGroup : CKindGroup {
  // kNode lies outside [kGroup, kGroupEnd), so CGroup's classof is false for this object although
  // it is a CGroup by inheritance. This is the opposite case to CMislabelled: there the kind
  // claims too much, here too little.
  CUnlabelledGroup() : CKindGroup(KindTree::EKind::kNode, 1) {}
  CKindNode* Clone() const override { return new CUnlabelledGroup(*this); }
};

// Declares no classof of its own, so it answers with CGroup's, which holds for every group.
struct CGroupC : CKindGroup {
  // CGroup's classof accepts kGroup, kGroupA and kGroupB alike. Asked whether a CGroupA is a
  // CGroupC, the inherited function sees kGroupA in the range and says yes, while the class itself
  // says no. Any class that can be asked for by kind therefore has to declare its own classof.
  CGroupC() : CKindGroup(KindTree::EKind::kGroupA, 1) {}
  CKindNode* Clone() const override { return new CGroupC(*this); }
};

// A prototype shared instead of copied: its Clone() returns itself, a node with a parent.
struct CSharedPrototype : CNode {
  using CNode::CNode;
  // Clone() is const but returns a mutable node, hence the const_cast. Were the result accepted as
  // a copy, the tree and the caller would both own the same node, so the rows expect a stop as
  // soon as the returned node is seen to have a parent.
  CNode* Clone() const override { return const_cast<CSharedPrototype*>(this); }
};

// A walk over `range` (of node pointers, or of elements that `node` reads one from) that
// erases the node labelled `label` when it stands on it, and then makes a node at once, to
// which malloc gives the freed address.
void EraseAndMakeAt(const CFixture& f, CNode* at) {
  // The parent is read before the erase, within one expression, since `at` dangles from here on.
  // The function must not touch it again.
  at->GetParent()->EraseChild(at);
  // The new node goes under the root whatever parent the erased one had: erasing n2 takes it from
  // n1, but node 9 still lands below n0. Because an address can be reused at once, a walk that
  // compared addresses alone could take the new node for the old one. Label 9 matches none of the
  // labels that the rows look for, so the edit is not repeated for it.
  f.Root().EmplaceChild(9);
}
// The forwarding reference lets a row pass a temporary range such as f.Root().subtree(), which
// lives until the whole call is over. TNodeOf turns an element into a node pointer, so that one
// loop serves walks that yield nodes and walks that yield structures.
template <class TRange, class TNodeOf>
void EraseAndMake(const CFixture& f, TRange&& range, int label, TNodeOf node) {
  for (auto element : range) {
    // The edit itself is legal, and the loop does not break after it. The stop is expected from
    // the ++ that follows, when the iterator finds that its node is gone, so a loop that left
    // early here would test nothing.
    if (CNode* const at = node(element); at->m_label == label) {
      EraseAndMakeAt(f, at);
    }
  }
}
// The three-argument form is for ranges that yield node pointers. The generic lambda converts each
// of them to CNode*, which also covers typed walks whose elements may point to a class derived
// from it.
template <class TRange>
void EraseAndMake(const CFixture& f, TRange&& range, int label) {
  EraseAndMake(f, range, label, [](auto* node) { return static_cast<CNode*>(node); });
}
// For the full-order walks and the walks with depth, whose elements are structures with a `node`
// member beside the flag or the depth.
constexpr auto kNodeOfElement = [](auto element) { return element.node; };

// The same as a walk back, by --, standing on each node as it yields it; `edit` erases and
// makes a node, or detaches or moves the node.
template <class TRange, class TNodeOf, class TEdit>
void EditBackwards(TRange&& range, int label, TNodeOf node, TEdit edit) {
  // The step comes before the read, as end() holds no node and begin() must still be visited.
  // After an edit the loop compares with begin() and then steps back again, which is where the
  // stop is expected. The label must therefore not be that of the walk's first node. Pre-order
  // over n0(n1(n2) a3) goes back through 3, 2 and 1, so an edit at 1 leaves n0 still to come.
  for (auto it = range.end(); it != range.begin();) {
    --it;
    if (CNode* const at = node(*it); at->m_label == label) {
      edit(at);
    }
  }
}
constexpr auto kNodeItself = [](CNode* node) { return node; };
// The default for TNodeOf, together with the default argument, lets a row leave out the last
// argument for plain node walks. Full-order rows pass kNodeOfElement instead.
template <class TRange, class TNodeOf = decltype(kNodeItself)>
void EraseAndMakeBackwards(const CFixture& f, TRange&& range, int label, TNodeOf node = kNodeItself) {
  // Wraps EraseAndMakeAt, which also needs the fixture, into the one-argument edit that
  // EditBackwards calls. Rows that detach or move the node call EditBackwards directly with an
  // edit of their own.
  EditBackwards(range, label, node, [&](CNode* at) { EraseAndMakeAt(f, at); });
}

// An ordering for the rows that sort a wrong range. Which order it gives does not matter to them,
// since SortChildren is expected to refuse the range.
bool ByLabel(const CNode* a, const CNode* b) { return a->m_label < b->m_label; }

// The copy of n0(n1(n2 <node>) a3), where the Clone() of `node` must fail.
void CopyWith(const CFixture& f, CNode* node) {
  // The node becomes a sibling of n2, two levels below the root, and belongs to the tree from here
  // on, so rows pass a plain `new`. The copy is asked of the root: the failure is thus found while
  // the tree copies its descendants, and the message begins with "Clone:" and not with
  // "CloneUnique:".
  f.At(1).AddChild(node);
  static_cast<void>(std::unique_ptr<CNode>(f.Root().Clone()));
}

// Nodes that a visitor visits, for the misuses of the traversal strategies.
struct CVisitable;
// Visit has an empty body instead of being pure, so CFirstVisitor and CSecondVisitor need not
// define one: their rows are about Traverse and not about what happens on a visit.
struct CVisitableVisitor {
  virtual ~CVisitableVisitor() = default;
  virtual void Visit(CVisitable&) {}
};
struct CVisitable : Types::CGenericTree<CVisitable> {
  // Declaring the copy constructor below suppresses the implicit default constructor, which
  // EmplaceChild() and std::make_unique<CVisitable>() need, as they pass no arguments.
  CVisitable() = default;
  CVisitable(const CVisitable&) = default;
  virtual ~CVisitable() = default;
  CVisitable* Clone() const override { return new CVisitable(*this); }
  // Passes the node to the visitor's virtual Visit, so the erasing visitors receive the very node
  // that the walk is standing on.
  void Accept(CVisitableVisitor& visitor) { visitor.Visit(*this); }
};

// Erases every node it visits but the root, the node the walk stands on.
struct CErasingVisitor : CVisitableVisitor, Types::CVisitorTopToBottom<CErasingVisitor, CVisitable> {
  // The root has no parent and is left alone, because its owner is the std::unique_ptr in the row.
  // For any other node, `node` is a dangling reference once EraseChild returns, and nothing may
  // read it after that.
  void Visit(CVisitable& node) override {
    if (CVisitable* parent = node.GetParent()) {
      parent->EraseChild(&node);
    }
  }
};

// Erases every node it visits but the root, and makes a node at once, which malloc gives
// the freed address: the walk must still know that the node it stands on is gone.
template <template <class, class> class TStrategy>
struct CErasingMakingVisitor : CVisitableVisitor, TStrategy<CErasingMakingVisitor<TStrategy>, CVisitable> {
  // The parent is fetched first because it is needed twice: for the erase, and then to make the
  // new child once `node` no longer exists. The new child is again a leaf below the same root, so
  // the tree keeps its shape while the node under the walk is a different one.
  void Visit(CVisitable& node) override {
    if (CVisitable* parent = node.GetParent()) {
      parent->EraseChild(&node);
      parent->EmplaceChild();
    }
  }
};

// The second names the first as its strategy's TVisitor, so its strategy cannot reach it.
struct CFirstVisitor : CVisitableVisitor, Types::CVisitorBottomToTop<CFirstVisitor, CVisitable> {};
struct CSecondVisitor : CVisitableVisitor, Types::CVisitorBottomToTop<CFirstVisitor, CVisitable> {};

// A root with two leaves.
std::unique_ptr<CVisitable> VisitableTree() {
  // The children matter: both erasing visitors spare the root, so with a lone root they would
  // change nothing and the walk would come to its normal end.
  auto root = std::make_unique<CVisitable>();
  root->EmplaceChild();
  root->EmplaceChild();
  return root;
}

// The row of the misuse tables (docs/preconditions.md) that a misuse belongs to: a phrase of
// its first cell.
constexpr const char* kAddInsert = "`AddChild`/`InsertChild` of null";
// Such a phrase is matched as a plain substring of a row's first cell, backquotes included, and
// has to occur in exactly one row. The test on the tables fails as soon as a reworded cell no
// longer contains it, or when it fits two cells.
constexpr const char* kNotChild = "`DetachChild`, `EraseChild`, `PositionOf`, `NextAfterChild` of a node that is not";
constexpr const char* kEndRoot = "`EraseChild(end())`; `MoveChild` of a root";
constexpr const char* kCycle = "an ancestor added below its descendant";
constexpr const char* kReshapeNode = "`ReplaceChild` or `WrapChildren` given a node";
constexpr const char* kReshapeNotChild = "`EraseChild(child)` of a node that is not";
constexpr const char* kReshapeEnd = "`ReplaceChild(end(), node)`, `UnwrapChild(end())`";
constexpr const char* kRangeEnds = "a range whose `last` is not among";
constexpr const char* kRangeOrder = "a range whose `last` comes before its `first`";
// Serves two misuses that would each close a cycle: wrapping with a node above this one, and
// moving children into a subtree that is part of the moved range.
constexpr const char* kWrapperRoot = "a wrapper that is the root of this node's tree";
// Also the row for the ancestor, leaf and level iterators at their ends. kEnd is the one for the
// child, typed, plain, full-order and breadth-first iterators, and for stepping back at a
// beginning.
constexpr const char* kDepthEnd = "stepping or dereferencing a walk with depth";
constexpr const char* kLca = "`LowestCommonAncestor` of a null node";
constexpr const char* kCloneUnique = "`CloneUnique` of a node whose class";
constexpr const char* kDelete = "`delete` of a node that is still";
constexpr const char* kEnd = "stepping or dereferencing an iterator at its end";
constexpr const char* kErase = "erasing the child a loop over `children()` stands on";
constexpr const char* kDetach = "detaching or moving the node a walk";
constexpr const char* kDestructor = "a destructor that erases, moves or inserts";
constexpr const char* kScene = "a class that derives from another node class's tree";
// Differs from kErase in its first words alone: both go on with "the child a loop over
// `children()` stands on". Cutting the start off either phrase would make it match both rows, and
// the count of one that the test demands would become two.
constexpr const char* kEraseNext = "detaching or moving the child a loop over `children()` stands on";
constexpr const char* kTraverseNull = "`Traverse(nullptr)`";
constexpr const char* kVisitorUnreachable = "a strategy that cannot reach its `TVisitor`";
constexpr const char* kClone = "a `Clone()` that returns null";
constexpr const char* kSwap = "`SwapSubtrees` of a root, or of a node and its own ancestor";
constexpr const char* kKindNull = "`Types::IsA` or `Types::Cast` of null";
constexpr const char* kCastNotU = "`Types::Cast<U>` of a node that is not a `U`";
constexpr const char* kClassof = "a `classof` that disagrees with its class";
#if GENERICTREE_PMR
// The first cells of the rows about memory resources contain either "Types::Abandon" or
// "resource". The test on the tables looks for those two words to excuse the rows in a build that
// leaves these misuses out, so a new row of this sort needs one of them as well.
constexpr const char* kAbandonHeap = "`Types::Abandon` of a tree with a node on the heap";
constexpr const char* kAbandonChild = "`Types::Abandon` of a node that has a parent";
constexpr const char* kCloneKeeps = "a `Clone()`, in a copy into a resource, that makes a node of the same tree";
constexpr const char* kHeader = "a node in a resource whose header was overwritten";

// A Clone() that keeps a node of its own tree, made before its copy, until the copy is made.
struct CKeepsAScratch : TestTree::CItem {
  using CItem::CItem;
  CKeepsAScratch(const CKeepsAScratch&) = default;
  CItem* Clone() const override {
    // A named local lives until the return expression has been evaluated, so the scratch node
    // still exists when the copy is made. It is also created first, which is what the expected
    // message complains of: a node of the tree made ahead of the copy.
    const std::unique_ptr<CItem> scratch(new CItem(0));
    return new CKeepsAScratch(*this);
  }
};
#endif

// One row of the table: a name, a function that commits the misuse, and what must come of it. The
// parameterised test runs each row, and the test on the tables uses `climbs` and `readme` to
// compare the rows with the document, so a new misuse needs all five fields right.
struct CMisuse {
  // Becomes part of the test's name with each character that is not a letter or digit turned into
  // an underscore, so two rows must differ in more than punctuation. "erase at end()" becomes
  // "erase_at_end__".
  const char* name;
  // A plain function pointer, so a row's lambda cannot capture anything. Whatever it needs comes
  // from the fixture or is made in its body; the lambdas nested inside may capture.
  void (*misuse)(const CFixture& f);
  // Used as a regular expression that is searched for in the output, not compared in full. That is
  // why the operators are written \\+\\+ and \\*, and why .* stands before class names, whose
  // printed form may carry more than the bare name.
  const char* message;  // what the one line on standard error says
  // When true, the row is skipped in builds without debug checks and does not count as cover for a
  // hardened build. Setting it wrongly on a cheap check would hide a missing stop in hardened
  // builds.
  bool climbs;          // an O(depth) check or a dynamic_cast: debug builds only
  const char* readme;   // the tables' row
};

// Each lambda must end in an abort: one that returns normally fails its test, because the test
// requires death by SIGABRT. Results are cast to void where the operation returns something that
// the row has no use for. The fixture is fresh each time, so rows do not depend on their order and
// may leave the trees in any state.
const CMisuse kMisuses[] = {
    {"add a null child", [](const CFixture& f) { f.Root().AddChild(static_cast<CNode*>(nullptr)); },
     "GenericTree: AddChild: null child", false, kAddInsert},
    {"add a child that has a parent", [](const CFixture& f) { f.Root().AddChild(&f.At(2)); },
     "GenericTree: AddChild: child has a parent", false, kAddInsert},
    {"add a node to itself", [](const CFixture& f) { f.Root().AddChild(&f.Root()); },
     "GenericTree: AddChild: child is this node", false, kAddInsert},
    {"insert a child that has a parent", [](const CFixture& f) { f.Root().InsertChild(f.Root().begin(), &f.At(8)); },
     "GenericTree: InsertChild: child has a parent", false, kAddInsert},
    {"insert before another node's child",
     [](const CFixture& f) { f.Root().InsertChild(f.At(1).begin(), std::make_unique<CNode>(9)); },
     "GenericTree: InsertChild: position is not one of this node's children", false, kNotChild},
    {"insert at another node's end()",
     [](const CFixture& f) { f.Root().InsertChild(f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: InsertChild: position is not one of this node's children", false, kNotChild},
    {"detach a grandchild", [](const CFixture& f) { static_cast<void>(f.Root().DetachChild(&f.At(2))); },
     "GenericTree: DetachChild: not a child of this node", false, kNotChild},
    {"detach another tree's node", [](const CFixture& f) { static_cast<void>(f.Root().DetachChild(&f.At(8))); },
     "GenericTree: DetachChild: not a child of this node", false, kNotChild},
    {"erase another node's child", [](const CFixture& f) { f.Root().EraseChild(f.At(1).begin()); },
     "GenericTree: EraseChild: not a child of this node", false, kNotChild},
    {"erase at end()", [](const CFixture& f) { f.Root().EraseChild(f.Root().end()); },
     "GenericTree: EraseChild: position is end", false, kEndRoot},
    {"move a root", [](const CFixture& f) { f.Root().MoveChild(f.Root().end(), f.m_other.get()); },
     "GenericTree: MoveChild: node is null or a root", false, kEndRoot},
    {"move a node under itself", [](const CFixture& f) { f.At(1).MoveChild(f.At(1).end(), &f.At(1)); },
     "GenericTree: MoveChild: node is this node", false, kCycle},
    {"move before another node's child", [](const CFixture& f) { f.Root().MoveChild(f.At(7).begin(), &f.At(2)); },
     "GenericTree: MoveChild: position is not one of this node's children", false, kNotChild},
    {"move to another tree's end()", [](const CFixture& f) { f.Root().MoveChild(f.At(7).end(), &f.At(2)); },
     "GenericTree: MoveChild: position is not one of this node's children", false, kNotChild},
    {"ask a grandchild's position", [](const CFixture& f) { static_cast<void>(f.Root().PositionOf(&f.At(2))); },
     "GenericTree: PositionOf: not a child of this node", false, kNotChild},
    {"ask what follows a grandchild", [](const CFixture& f) { static_cast<void>(f.Root().NextAfterChild(&f.At(2))); },
     "GenericTree: NextAfterChild: not a child of this node", false, kNotChild},

    // Reshaping.
    {"erase a grandchild by pointer", [](const CFixture& f) { f.Root().EraseChild(&f.At(2)); },
     "GenericTree: EraseChild: not a child of this node", false, kReshapeNotChild},
    {"erase a null child", [](const CFixture& f) { f.Root().EraseChild(static_cast<CNode*>(nullptr)); },
     "GenericTree: EraseChild: not a child of this node", false, kReshapeNotChild},
    {"emplace before another node's child", [](const CFixture& f) { f.Root().EmplaceChildAt(f.At(1).begin(), 9); },
     "GenericTree: EmplaceChildAt: position is not one of this node's children", false, kReshapeNotChild},
    {"emplace at another node's end()", [](const CFixture& f) { f.Root().EmplaceChild(f.At(1).end(), 9); },
     "GenericTree: EmplaceChildAt: position is not one of this node's children", false, kReshapeNotChild},
    {"replace at end()",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().end(), std::make_unique<CNode>(9))); },
     "GenericTree: ReplaceChild: position is end", false, kReshapeEnd},
    {"replace another node's child",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.At(1).begin(), std::make_unique<CNode>(9))); },
     "GenericTree: ReplaceChild: position is not one of this node's children", false, kReshapeNotChild},
    {"replace with null",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().begin(), std::unique_ptr<CNode>())); },
     "GenericTree: ReplaceChild: null child", false, kReshapeNode},
    {"replace with a node that has a parent",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().begin(), Owning(f.At(8)))); },
     "GenericTree: ReplaceChild: child has a parent", false, kReshapeNode},
    {"wrap with a node that has a parent",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.Root().end(), Owning(f.At(8))); },
     "GenericTree: WrapChildren: child has a parent", false, kReshapeNode},
    {"wrap with null",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.Root().end(), std::unique_ptr<CNode>()); },
     "GenericTree: WrapChildren: null child", false, kReshapeNode},
    {"wrap another node's children",
     [](const CFixture& f) { f.Root().WrapChildren(f.At(1).begin(), f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: WrapChildren: position is not one of this node's children", false, kReshapeNotChild},
    {"wrap a range that ends in another list",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().begin(), f.At(1).end(), std::make_unique<CNode>(9)); },
     "GenericTree: WrapChildren: last is not a position among first's siblings", false, kRangeEnds},
    {"wrap a range that ends before it starts",
     [](const CFixture& f) {
       // Both positions are valid ones in the root's own list, so the comparisons that other rows
       // rely on find nothing wrong. With children 1 and 3, the range starts at 3 and ends at 1;
       // finding that out takes a walk along the siblings, hence a check of debug builds.
       f.Root().WrapChildren(f.Root().PositionOf(&f.At(3)), f.Root().begin(), std::make_unique<CNode>(9));
     },
     "GenericTree: WrapChildren: last comes before first", true, kRangeOrder},
    {"wrap under its own root",
     [](const CFixture& f) { f.At(1).WrapChildren(f.At(1).begin(), f.At(1).end(), Owning(f.Root())); },
     "GenericTree: WrapChildren: child is an ancestor of this node", true, kWrapperRoot},
    {"unwrap at end()", [](const CFixture& f) { static_cast<void>(f.Root().UnwrapChild(f.Root().end())); },
     "GenericTree: UnwrapChild: position is end", false, kReshapeEnd},
    {"unwrap another node's child", [](const CFixture& f) { static_cast<void>(f.Root().UnwrapChild(f.At(1).begin())); },
     "GenericTree: UnwrapChild: position is not one of this node's children", false, kReshapeNotChild},
    {"move children before another node's child",
     [](const CFixture& f) { f.Root().MoveChildren(f.At(7).begin(), f.At(1).begin(), f.At(1).end()); },
     "GenericTree: MoveChildren: position is not one of this node's children", false, kReshapeNotChild},
    {"move children of a range that ends in another list",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().end(), f.At(1).begin(), f.Root().end()); },
     "GenericTree: MoveChildren: last is not a position among first's siblings", false, kRangeEnds},
    {"move children of a range that starts at an end()",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().end(), f.At(1).end(), f.At(1).begin()); },
     "GenericTree: MoveChildren: first is an end", false, kRangeEnds},
    {"move children of a range that ends before it starts",
     [](const CFixture& f) { f.At(7).MoveChildren(f.At(7).end(), f.Root().PositionOf(&f.At(3)), f.Root().begin()); },
     "GenericTree: MoveChildren: last comes before first", true, kRangeOrder},
    {"move children into their own subtree",
     [](const CFixture& f) { f.At(2).MoveChildren(f.At(2).end(), f.Root().begin(), f.Root().end()); },
     "GenericTree: MoveChildren: the range holds this node or one of its ancestors", true, kWrapperRoot},
    {"move children before one of them",
     [](const CFixture& f) { f.Root().MoveChildren(f.Root().PositionOf(&f.At(3)), f.Root().begin(), f.Root().end()); },
     "GenericTree: MoveChildren: position is inside the range", true, kRangeOrder},

    {"sort another node's children", [](const CFixture& f) { f.Root().SortChildren(f.At(1).begin(), f.At(1).end(), ByLabel); },
     "GenericTree: SortChildren: position is not one of this node's children", false, kReshapeNotChild},
    {"sort a range that ends in another list",
     [](const CFixture& f) { f.Root().SortChildren(f.Root().begin(), f.At(1).end(), ByLabel); },
     "GenericTree: SortChildren: last is not a position among first's siblings", false, kRangeEnds},
    {"sort a range that ends before it starts",
     [](const CFixture& f) { f.Root().SortChildren(f.Root().PositionOf(&f.At(3)), f.Root().begin(), ByLabel); },
     "GenericTree: SortChildren: last comes before first", true, kRangeOrder},
    {"swap a root", [](const CFixture& f) { Types::SwapSubtrees(*f.m_other, f.At(2)); },
     "GenericTree: SwapSubtrees: a root has no place to trade", false, kSwap},
    {"swap a node with its ancestor", [](const CFixture& f) { Types::SwapSubtrees(f.At(2), f.At(1)); },
     "GenericTree: SwapSubtrees: one node is an ancestor of the other", false, kSwap},
    {"swap a node with its descendant", [](const CFixture& f) { Types::SwapSubtrees(f.At(1), f.At(2)); },
     "GenericTree: SwapSubtrees: one node is an ancestor of the other", false, kSwap},

    // The new walks at their ends, and the free functions.
    {"step an ancestor iterator at its end", [](const CFixture& f) { ++f.Root().ancestors().end(); },
     "GenericTree: ancestor iterator \\+\\+: stepped at its end", false, kDepthEnd},
    {"dereference an ancestor iterator at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).ancestors().begin()); },
     "GenericTree: ancestor iterator \\*: dereferenced at its end", false, kDepthEnd},
    {"step a depth walk at its end", [](const CFixture& f) { ++f.Root().subtree_with_depth().end(); },
     "GenericTree: depth walk iterator \\+\\+: stepped at its end", false, kDepthEnd},
    {"dereference a full-order depth walk at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).fullorder_subtree_with_depth().end()); },
     "GenericTree: depth walk iterator \\*: dereferenced at its end", false, kDepthEnd},
    {"step a leaf iterator at its end", [](const CFixture& f) { ++f.Root().leaves().end(); },
     "GenericTree: leaf iterator \\+\\+: stepped at its end", false, kDepthEnd},
    {"dereference an empty level", [](const CFixture& f) { static_cast<void>(*f.Root().level(5).begin()); },
     "GenericTree: level iterator \\*: dereferenced at its end", false, kDepthEnd},
    {"ask the common ancestor of null",
     [](const CFixture& f) { static_cast<void>(Types::LowestCommonAncestor(&f.Root(), static_cast<CNode*>(nullptr))); },
     "GenericTree: LowestCommonAncestor: null node", false, kLca},
    {"copy a class that does not override Clone()",
     [](const CFixture&) { static_cast<void>(Types::CloneUnique(CForgotToOverride(1))); },
     "GenericTree: CloneUnique: Clone\\(\\) returned an object of another class.*CForgotToOverride", false, kCloneUnique},
    {"copy a class whose Clone() returns null", [](const CFixture&) { static_cast<void>(Types::CloneUnique(CReturnsNull(1))); },
     "GenericTree: CloneUnique: Clone\\(\\) returned null.*CReturnsNull", false, kCloneUnique},
    {"copy a node whose Clone() returns itself, a node that has a parent",
     [](const CFixture& f) {
       // The tree takes ownership of the prototype on AddChild, which gives it the parent that the
       // check looks for. CloneUnique is called on the prototype itself here, whereas the later
       // row with the same class goes through CopyWith and tests the copying of a whole tree.
       auto* const prototype = new CSharedPrototype(9);
       f.At(1).AddChild(prototype);
       static_cast<void>(Types::CloneUnique(*prototype));
     },
     "GenericTree: CloneUnique: Clone\\(\\) returned a node that has a parent.*CSharedPrototype", false, kClone},

    {"destroy a node that has a parent", [](const CFixture& f) { delete &f.At(3); },
     "GenericTree: ~CGenericTree: destroyed while it has a parent", false, kDelete},
    {"step a child iterator at its end", [](const CFixture& f) { ++f.Root().end(); },
     "GenericTree: child iterator \\+\\+: stepped at its end", false, kEnd},
    {"dereference a child iterator at its end", [](const CFixture& f) { static_cast<void>(*f.At(2).begin()); },
     "GenericTree: child iterator \\*: dereferenced at its end", false, kEnd},
    {"step a child iterator back at its beginning", [](const CFixture& f) { --f.Root().begin(); },
     "GenericTree: child iterator --: stepped back at the beginning", false, kEnd},
    {"step a typed iterator at its end", [](const CFixture& f) { ++f.Root().typed_end<CNodeA>(); },
     "GenericTree: typed iterator \\+\\+: stepped at its end", false, kEnd},
    {"dereference a typed deep iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.At(1).typed_deep_end<CNode>()); },
     "GenericTree: typed iterator \\*: dereferenced at its end", false, kEnd},
    {"step a post-order iterator at its end", [](const CFixture& f) { ++f.Root().postorder_end(); },
     "GenericTree: walk iterator \\+\\+: stepped at its end", false, kEnd},
    {"dereference a post-order iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().postorder_subtree().end()); },
     "GenericTree: walk iterator \\*: dereferenced at its end", false, kEnd},
    {"step an in-order iterator at its end", [](const CFixture& f) { ++std::as_const(f.Root()).inorder_end(); },
     "GenericTree: walk iterator \\+\\+: stepped at its end", false, kEnd},
    {"step a full-order iterator at its end", [](const CFixture& f) { ++f.Root().fullorder_subtree().end(); },
     "GenericTree: fullorder iterator \\+\\+: stepped at its end", false, kEnd},
    {"dereference a full-order iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().fullorder_subtree().end()); },
     "GenericTree: fullorder iterator \\*: dereferenced at its end", false, kEnd},
    {"step a breadth-first iterator at its end", [](const CFixture& f) { ++f.Root().breadth_first().end(); },
     "GenericTree: breadth-first iterator \\+\\+: stepped at its end", false, kEnd},
    {"dereference a breadth-first iterator at its end",
     [](const CFixture& f) { static_cast<void>(*std::as_const(f.Root()).breadth_first().end()); },
     "GenericTree: breadth-first iterator \\*: dereferenced at its end", false, kEnd},
    {"skip a subtree at the end of a walk", [](const CFixture& f) { f.Root().subtree().end().skip_subtree(); },
     "GenericTree: deep iterator skip_subtree: called at its end", false, kEnd},
    {"add an ancestor below its descendant", [](const CFixture& f) {
       auto root = Parse("n5(n6)");
       // The std::unique_ptr still owns n5 while its raw pointer is offered as a child, so the
       // program has to stop before the node gains a second owner. n5 is neither the node added to
       // nor one with a parent; it takes a climb from n6 to see that it lies above.
       Find(*root, 6)->AddChild(root.get());
       // This row builds a tree of its own, and the cast marks the fixture parameter as used.
       static_cast<void>(f);
     },
     "GenericTree: AddChild: child is an ancestor of this node", true, kCycle},
    {"move a node into its own subtree", [](const CFixture& f) { f.At(2).MoveChild(f.At(2).end(), &f.At(1)); },
     "GenericTree: MoveChild: node is an ancestor of this node", true, kCycle},
    {"step back from a leaf's end()", [](const CFixture& f) { --f.At(2).end(); },
     "GenericTree: child iterator --: stepped back at the beginning", false, kEnd},
    {"step a pre-order walk back at its beginning", [](const CFixture& f) { --f.At(1).subtree().begin(); },
     "GenericTree: walk iterator --: stepped back at the beginning", false, kEnd},
    {"step a post-order walk back at its beginning",
     [](const CFixture& f) { --std::as_const(f.Root()).postorder_subtree().begin(); },
     "GenericTree: walk iterator --: stepped back at the beginning", false, kEnd},
    {"step a full-order walk back at its beginning", [](const CFixture& f) { --f.At(1).fullorder_subtree().begin(); },
     "GenericTree: fullorder iterator --: stepped back at the beginning", false, kEnd},
    {"step the deep_begin() walk back at its root", [](const CFixture& f) { --f.Root().deep_begin(); },
     "GenericTree: walk iterator --: stepped back at the beginning", false, kEnd},
    {"step back from a default walk iterator", [](const CFixture&) { --CNode::const_deep_iterator{}; },
     "GenericTree: walk iterator --: stepped back at the beginning", false, kEnd},
    {"step back from a default full-order iterator", [](const CFixture&) { --CNode::fullorder_iterator{}; },
     "GenericTree: fullorder iterator --: stepped back at the beginning", false, kEnd},
    {"step back from a default child iterator", [](const CFixture&) { --CNode::iterator{}; },
     "GenericTree: child iterator --: stepped back at the beginning", false, kEnd},
    {"erase the current child inside a range-for",
     [](const CFixture& f) {
       for (CNode* child : f.Root().children()) {
         // Erasing is fine in itself, and the loop body ends normally. The iterator still stands
         // on n1, so the stop comes from the ++ at the end of the first round, before a3 is
         // reached.
         f.Root().EraseChild(f.Root().PositionOf(child));
       }
     },
     "GenericTree: child iterator \\+\\+: the child it stands on was destroyed", false, kErase},
    {"erase the node a deep walk stands on",
     [](const CFixture& f) {
       for (CNode* node : f.Root().subtree()) {
         if (node->m_label == 1) {
           f.Root().EraseChild(f.Root().PositionOf(node));
         }
       }
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"detach the node a post-order walk stands on",
     [](const CFixture& f) {
       // Declared outside the loop so that n1 stays alive when the body ends. If the pointer were
       // local to the body, n1 would be deleted before the ++, and the walk would meet a destroyed
       // node instead of the detached one that this row is about.
       std::unique_ptr<CNode> detached;
       for (CNode* node : f.Root().postorder_subtree()) {
         if (node->m_label == 1) {
           detached = f.Root().DetachChild(node);
         }
       }
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"move the node a full-order walk stands on",
     [](const CFixture& f) {
       for (auto [node, leaving] : f.Root().fullorder_subtree()) {
         // The test of `leaving` limits the move to the step that enters n2. The node is moved
         // below n8 and so stays alive in the other tree, which is why the expected message says
         // detached or moved and not destroyed.
         if (node->m_label == 2 && !leaving) {
           f.At(8).MoveChild(f.At(8).end(), node);
         }
       }
     },
     "GenericTree: fullorder iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"swap the node a pre-order walk stands on with a node of another tree",
     [](const CFixture& f) {
       for (CNode* node : f.Root().subtree()) {
         if (node->m_label == 2) {
           // The swap is a legal one: n2 hangs below n1, n8 below n7, and neither is an ancestor
           // of the other. It puts n2 into the second tree, so the walk of the first tree no
           // longer has a place from which to go on.
           Types::SwapSubtrees(*node, f.At(8));
         }
       }
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"erase the node a breadth-first walk stands on",
     [](const CFixture& f) {
       for (CNode* node : f.Root().breadth_first()) {
         // Level order is 0, 1, 3, 2, so the erase happens with n2 still to come and the walk has
         // to take another step.
         if (node->m_label == 3) {
           f.Root().EraseChild(f.Root().PositionOf(node));
         }
       }
     },
     "GenericTree: breadth-first iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"a destructor that erases the sibling to be destroyed next",
     [](const CFixture& f) {
       ClearWithAnEditingDestructor(f, [](CNode& parent, CNode& next) { parent.EraseChild(parent.PositionOf(&next)); });
     },
     "GenericTree: destroying children: a destructor erased, moved or inserted the sibling to be destroyed next", false, kDestructor},
    {"a destructor that moves the sibling to be destroyed next into another tree",
     [](const CFixture& f) {
       // n2 is not destroyed but hangs below n8 afterwards. Going on from it would carry the
       // clearing of n1 into the other tree's list, so a check for destroyed nodes would not be
       // enough.
       ClearWithAnEditingDestructor(f, [&f](CNode&, CNode& next) { f.At(8).MoveChild(f.At(8).end(), &next); });
     },
     "GenericTree: destroying children: a destructor erased, moved or inserted the sibling to be destroyed next", false, kDestructor},
    {"a destructor that inserts a node before the sibling to be destroyed next",
     [](const CFixture& f) {
       ClearWithAnEditingDestructor(f, [](CNode& parent, CNode& next) {
         // Here n2 stays alive and in its list, yet node 10 now stands before it. The clearing
         // would go on with n2 and pass over node 10, so the sibling remembered as next has to be
         // compared with the list as it is now.
         parent.InsertChild(parent.PositionOf(&next), std::make_unique<CNode>(10));
       });
     },
     "GenericTree: destroying children: a destructor erased, moved or inserted the sibling to be destroyed next", false, kDestructor},
         {"ask whether null is a node of a class", [](const CFixture&) { static_cast<void>(Types::IsA<CNodeA>(static_cast<CNode*>(nullptr))); },
     "GenericTree: IsA: null node", false, kKindNull},
    {"cast null to a class", [](const CFixture&) { static_cast<void>(Types::Cast<CKindLeaf>(static_cast<const CKindNode*>(nullptr))); },
     "GenericTree: Cast: null node", false, kKindNull},
    {"cast a node to a class it is not", [](const CFixture& f) { static_cast<void>(Types::Cast<CNodeA>(&f.At(1))); },
     "GenericTree: Cast: the node is not a U: U is .*CNodeA, the node a .*CNode", false, kCastNotU},
    {"cast a node to a class whose classof is false for it",
     [](const CFixture&) {
       // The kind is kGroupA, so CLeaf's classof is false, and the node is not a CLeaf by class
       // either. The two agree, which makes this a plain failed cast that hardened builds catch
       // too, unlike the rows below where they contradict each other.
       const KindTree::CGroupA<true> node;
       static_cast<void>(Types::Cast<CKindLeaf>(&node));
     },
     "GenericTree: Cast: the node is not a U", false, kCastNotU},
    {"a classof true for a node of another class, in a walk",
     [](const CFixture&) {
       CKindNode root;
       // The root has kind kNode and is passed over without dispute. The walk then comes to the
       // child, whose kind says leaf while its class says otherwise, and stops there before the
       // loop body sees it.
       root.AddChild(std::make_unique<CMislabelled>());
       for (CKindLeaf* leaf : root.typed_subtree<CKindLeaf>()) {
         static_cast<void>(leaf);
       }
     },
     "GenericTree: typed walk: classof disagrees with the node's class: .*CLeaf.*::classof is true for a node of "
     "class .*CMislabelled", true, kClassof},
    {"a classof false for a node of its class, in typed children",
     [](const CFixture&) {
       CKindNode root;
       root.AddChild(std::make_unique<CUnlabelledGroup>());
       // No loop is needed: to answer empty() the range has to look for a first child of the
       // class, and that puts the test to the one child there is.
       static_cast<void>(std::as_const(root).typed_children<CKindGroup>().empty());
     },
     "GenericTree: typed walk: classof disagrees with the node's class: .*CGroup.*::classof is false for a node of "
     "class .*CUnlabelledGroup", true, kClassof},
    {"a classof inherited from a base class, in IsA",
     [](const CFixture&) {
       // The node is honest about its own kind; the fault lies in the class asked for. CGroupC
       // brings no classof, so the question goes to CGroup's, for which kGroupA is in range.
       const KindTree::CGroupA<true> node;
       static_cast<void>(Types::IsA<CGroupC>(&node));
     },
     "GenericTree: IsA: classof disagrees with the node's class: .*CGroupC::classof is true for a node of class "
     ".*CSubgroup", true, kClassof},
    {"a wrong classof in DynCast",
     [](const CFixture&) {
       CMislabelled node;
       static_cast<void>(Types::DynCast<CKindLeaf>(&node));
     },
     "GenericTree: DynCast: classof disagrees", true, kClassof},
    {"a class that derives from another node class's tree",
     [](const CFixture& f) {
       CScene scene;
       // a3 is detached properly first, so it is a root that could be added anywhere. What is
       // wrong is the receiver: a CScene has AddChild by inheritance but is no CNode, so it cannot
       // be the parent of one. Telling that takes a dynamic_cast, which is why the row counts as a
       // debug check.
       scene.AddChild(f.m_tree->DetachChild(&f.At(3)));
     },
     "GenericTree: AddChild: this node is not a T: it derives from CGenericTree<T> but not from T: .*CScene", true, kScene},

    // Every row of the misuse tables that a hardened build stops, besides those above.
    {"replace with this node",
     [](const CFixture& f) { static_cast<void>(f.Root().ReplaceChild(f.Root().begin(), Owning(f.Root()))); },
     "GenericTree: ReplaceChild: child is this node", false, kReshapeNode},
    {"wrap a range from end() to a child",
     [](const CFixture& f) { f.Root().WrapChildren(f.Root().end(), f.Root().begin(), std::make_unique<CNode>(9)); },
     "GenericTree: WrapChildren: first is an end\\(\\) but last is not", false, kRangeEnds},
    {"ask the common ancestor of null through the const form",
     [](const CFixture& f) {
       // The null is the first argument here and the second one in the earlier row, and both
       // pointers are const, so the two rows together cover both arguments and both forms.
       static_cast<void>(Types::LowestCommonAncestor(static_cast<const CNode*>(nullptr), &std::as_const(f.Root())));
     },
     "GenericTree: LowestCommonAncestor: null node", false, kLca},
    {"dereference an in-order iterator at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().inorder_subtree().end()); },
     "GenericTree: walk iterator \\*: dereferenced at its end", false, kEnd},
    {"dereference a depth walk at its end",
     [](const CFixture& f) { static_cast<void>(*f.Root().subtree_with_depth().end()); },
     "GenericTree: depth walk iterator \\*: dereferenced at its end", false, kDepthEnd},
    {"detach the node a depth walk stands on",
     [](const CFixture& f) {
       std::unique_ptr<CNode> detached;
       for (auto [node, depth] : f.Root().subtree_with_depth()) {
         if (node->m_label == 1) {
           detached = f.Root().DetachChild(node);
         }
       }
     },
     "GenericTree: depth walk iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"move the node a full-order depth walk stands on",
     [](const CFixture& f) {
       for (auto [node, leaving, depth] : f.Root().fullorder_subtree_with_depth()) {
         // Without the test of `leaving` the row would not fix which of the two kinds of step at
         // n1 makes the move. n1 takes n2 along, so the walk is left standing in the other tree
         // with its depth counted from the first.
         if (node->m_label == 1 && !leaving) {
           f.At(8).MoveChild(f.At(8).end(), node);
         }
       }
     },
     "GenericTree: depth walk iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"move the leaf a leaf walk stands on",
     [](const CFixture& f) {
       for (CNode* leaf : f.Root().leaves()) {
         // The leaves are n2 and a3. Moving the first of them leaves the walk with another one to
         // look for, which it would have to find from a node that now hangs below n8.
         if (leaf->m_label == 2) {
           f.At(8).MoveChild(f.At(8).end(), leaf);
         }
       }
     },
     "GenericTree: leaf iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"detach the node a level walk stands on",
     [](const CFixture& f) {
       std::unique_ptr<CNode> detached;
       for (CNode* node : f.Root().level(1)) {
         if (node->m_label == 1) {
           detached = f.Root().DetachChild(node);
         }
       }
     },
     "GenericTree: level iterator \\+\\+: the node it stands on was detached or moved", false, kDetach},
    {"detach the current child inside a range-for, then erase the next one",
     [](const CFixture& f) {
       std::unique_ptr<CNode> detached;
       for (CNode* child : f.Root().children()) {
         if (child->m_label == 1) {
           // n1 stays alive in `detached`, and the message does not concern it: it names the child
           // after it. Only the next line, which destroys a3, takes away the node from which the
           // loop could have gone on, so the order of the two edits matters.
           detached = f.Root().DetachChild(child);
           f.Root().EraseChild(&f.At(3));
         }
       }
     },
     "GenericTree: child iterator \\+\\+: the child after the one it stood on was destroyed", false, kEraseNext},
    {"move the current child with the next one inside a range-for",
     [](const CFixture& f) {
       for (CNode* child : f.Root().children()) {
         if (child->m_label == 1) {
           // The range runs from n1 to the end, so a3 goes along with it. Both are alive below n7
           // afterwards, and the loop has neither its own node nor the following one left in the
           // list it walks.
           f.At(7).MoveChildren(f.At(7).end(), f.Root().PositionOf(child), f.Root().end());
         }
       }
     },
     "GenericTree: child iterator \\+\\+: the child after the one it stood on has left the list too", false, kEraseNext},
    {"wrap the current child with the next one inside a range-for",
     [](const CFixture& f) {
       for (CNode* child : f.Root().children()) {
         if (child->m_label == 1) {
           // The children become n9(n1 a3) below the same root. Although nothing leaves the tree,
           // both nodes have left the root's own list, and for a loop over that list this is the
           // same as moving them elsewhere.
           f.Root().WrapChildren(f.Root().PositionOf(child), f.Root().end(), std::make_unique<CNode>(9));
         }
       }
     },
     "GenericTree: child iterator \\+\\+: the child after the one it stood on has left the list too", false, kEraseNext},
    // The same, with a node made at once in the place of the one erased.
    {"erase the current child inside a range-for, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().children(), 1); },
     "GenericTree: child iterator \\+\\+: the child it stands on was destroyed", false, kErase},
    {"erase the node a deep walk stands on, then make a node", [](const CFixture& f) { EraseAndMake(f, f.Root().subtree(), 1); },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a post-order walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().postorder_subtree(), 1); },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a walk back stands on, then make a node",
     [](const CFixture& f) { EraseAndMakeBackwards(f, f.Root().subtree(), 3); },
     "GenericTree: walk iterator --: the node it stands on was destroyed", false, kErase},
    {"erase the node a post-order walk back stands on, then make a node",
     [](const CFixture& f) { EraseAndMakeBackwards(f, f.Root().postorder_subtree(), 1); },
     "GenericTree: walk iterator --: the node it stands on was destroyed", false, kErase},
    {"erase the node a full-order walk back stands on, then make a node",
     [](const CFixture& f) { EraseAndMakeBackwards(f, f.Root().fullorder_subtree(), 3, kNodeOfElement); },
     "GenericTree: fullorder iterator --: the node it stands on was destroyed", false, kErase},
    {"detach the node a walk back stands on",
     [](const CFixture& f) {
       std::unique_ptr<CNode> detached;
       // The walk goes back through 3 and 2 before it reaches n1. `detached` lives outside the
       // edit and keeps n1 alive, so that the step back meets a detached node and not a destroyed
       // one.
       EditBackwards(f.Root().subtree(), 1, kNodeItself, [&](CNode* at) { detached = f.Root().DetachChild(at); });
     },
     "GenericTree: walk iterator --: the node it stands on was detached or moved", false, kDetach},
    {"move the node a full-order walk back stands on",
     [](const CFixture& f) {
       EditBackwards(f.Root().fullorder_subtree(), 2, kNodeOfElement,
                     [&](CNode* at) { f.At(8).MoveChild(f.At(8).end(), at); });
     },
     "GenericTree: fullorder iterator --: the node it stands on was detached or moved", false, kDetach},
    {"erase the node an in-order walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().inorder_subtree(), 1); },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a full-order walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().fullorder_subtree(), 3, kNodeOfElement); },
     "GenericTree: fullorder iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a depth walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().subtree_with_depth(), 1, kNodeOfElement); },
     "GenericTree: depth walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a full-order depth walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().fullorder_subtree_with_depth(), 3, kNodeOfElement); },
     "GenericTree: depth walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the leaf a leaf walk stands on, then make a node", [](const CFixture& f) { EraseAndMake(f, f.Root().leaves(), 2); },
     "GenericTree: leaf iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a level walk stands on, then make a node", [](const CFixture& f) { EraseAndMake(f, f.Root().level(1), 1); },
     "GenericTree: level iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a breadth-first walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().breadth_first(), 1); },
     "GenericTree: breadth-first iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the child a typed loop stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().typed_children<CNode>(), 1); },
     "GenericTree: child iterator \\+\\+: the child it stands on was destroyed", false, kErase},
    {"erase the node a typed walk stands on, then make a node",
     [](const CFixture& f) { EraseAndMake(f, f.Root().typed_subtree<CNode>(), 1); },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a top-to-bottom visitor stands on, then make a node",
     [](const CFixture&) {
       const auto tree = VisitableTree();
       // The root is visited first and spared, so the walk stands on the first leaf when the erase
       // happens. The bottom-to-top row begins with that leaf.
       CErasingMakingVisitor<Types::CVisitorTopToBottom>().Traverse(tree.get());
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a bottom-to-top visitor stands on, then make a node",
     [](const CFixture&) {
       const auto tree = VisitableTree();
       CErasingMakingVisitor<Types::CVisitorBottomToTop>().Traverse(tree.get());
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"erase the node a visitor stands on",
     [](const CFixture&) {
       const auto tree = VisitableTree();
       CErasingVisitor().Traverse(tree.get());
     },
     "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed", false, kErase},
    {"traverse null", [](const CFixture&) { CFirstVisitor().Traverse(nullptr); }, "GenericTree: Traverse: null node",
     false, kTraverseNull},
    {"traverse with a strategy that names another visitor class",
     [](const CFixture&) {
       const auto tree = VisitableTree();
       // The tree is valid and the visitor erases nothing, so its class is the only thing that can
       // stop the run. CSecondVisitor compiles because its base names a complete visitor class;
       // that the object is not a CFirstVisitor shows when Traverse is called.
       CSecondVisitor().Traverse(tree.get());
     },
     "GenericTree: Traverse: the strategy cannot reach its TVisitor.*CSecondVisitor, its TVisitor a .*CFirstVisitor", false,
     kVisitorUnreachable},
    {"copy a node whose Clone() returns null", [](const CFixture& f) { CopyWith(f, new CReturnsNull(9)); },
     "GenericTree: Clone: returned null, for a .*CReturnsNull", false, kClone},
    {"copy a node whose class does not override Clone()", [](const CFixture& f) { CopyWith(f, new CForgotToOverride(9)); },
     "GenericTree: Clone: returned an object of another class.*CForgotToOverride", false, kClone},
    {"copy a node whose Clone() returns a node that has a parent",
     [](const CFixture& f) { CopyWith(f, new CSharedPrototype(9)); },
     "GenericTree: Clone: returned a node that has a parent.*CSharedPrototype", false, kClone},
#if GENERICTREE_PMR
    {"abandon a node that has a parent", [](const CFixture& f) { Types::Abandon(std::unique_ptr<CNode>(&f.At(3))); },
     "GenericTree: Abandon: not a root", false, kAbandonChild},
    {"abandon a tree with a node on the heap", [](const CFixture&) { Types::Abandon(Parse("n5(n6)")); },
     "GenericTree: Abandon: a node of the tree lives on the heap", true, kAbandonHeap},
    {"copy into a resource with a Clone() that keeps a node it made before its copy",
     [](const CFixture&) {
       // Declared before the node so that it is destroyed after it: locals go in reverse order,
       // and the node's memory must still be there when its pointer deletes it. The other rows
       // with an arena keep the same order.
       std::pmr::monotonic_buffer_resource arena;
       const auto root = Types::MakeNode<CKeepsAScratch>(arena, 1);
       static_cast<void>(Types::CloneUnique(*root));
     },
     "GenericTree: Clone: Clone\\(\\) made a node of this tree before its copy.*CKeepsAScratch", false, kCloneKeeps},
    {"delete a node in a resource whose header was overwritten",
     [](const CFixture&) {
       std::pmr::monotonic_buffer_resource arena;
       const auto node = Types::MakeNode<TestTree::CItem>(arena, 1);
       // Overwrites the sixteen bytes from offset -16 to -1 and leaves the object itself alone, so
       // its destructor can still run. No explicit delete follows: the node is deleted when `node`
       // goes out of scope at the end of the lambda, and that is where the stop is expected.
       std::memset(static_cast<unsigned char*>(static_cast<void*>(node.get())) - 16, 0x5a, 16);  // before its start
     },
     "GenericTree: delete: the header before a node in a memory resource is not the one it was made with", false,
     kHeader},
    {"delete a node in a resource whose header lost a byte of its resource",
     [](const CFixture&) {
       std::pmr::monotonic_buffer_resource arena;
       const auto node = Types::MakeNode<TestTree::CItem>(arena, 1);
       // Flips one bit of the byte right before the object. Exclusive or with 1 changes the byte
       // whatever its value was, while storing a constant could happen to write the value already
       // there and damage nothing.
       static_cast<unsigned char*>(static_cast<void*>(node.get()))[-1] ^= 0x01u;  // right before its start
     },
     "GenericTree: delete: the header before a node in a memory resource is not the one it was made with", false,
     kHeader},
#endif
};

// Names the row in the test's listing.
void PrintTo(const CMisuse& row, std::ostream* out) { *out << row.name; }

// The instantiation below gives the parameterised suite the name Table/Misuse, so the plain tests
// that are also called Misuse form a suite apart and do not use this class.
class Misuse : public ::testing::TestWithParam<CMisuse> {};

}  // namespace

// The misuse runs in a child process, and so does the making of its CFixture, since that is part
// of the statement under test. A broken tree can therefore not disturb the rows that follow. Both
// conditions must hold: death by SIGABRT, and the message in the child's standard error. A crash
// by another signal does not pass.
TEST_P(Misuse, StopsTheProgramWithALineNamingIt) {
  const CMisuse& misuse = GetParam();
#if !GENERICTREE_DEBUG_CHECKS
  // Without debug checks such a misuse would not be stopped but carried out, with undefined
  // behaviour, so it has to be skipped before the statement is run.
  if (misuse.climbs) {
    GTEST_SKIP() << "a check that climbs the tree or casts: debug builds only";
  }
#endif
  // Aborts, with its message: not merely any exit.
  EXPECT_EXIT(misuse.misuse(CFixture{}), ::testing::KilledBySignal(SIGABRT), misuse.message);
}

namespace {

// A row of the misuse tables of docs/preconditions.md: its first cell, and whether debug and
// hardened builds stop.
struct CReadmeRow {
  std::string misuse;
  bool debugStops;
  bool hardenedStops;
};

// Reads the tables line by line with one flag for being inside a table, so text between tables is
// ignored and several tables are gathered into one list. If the file cannot be opened, the loop
// does not run and the result is empty; the caller has to look at the size.
std::vector<CReadmeRow> ReadmeMisuseRows() {
  std::ifstream readme(GENERICTREE_TEST_MISUSE_TABLES);
  std::vector<CReadmeRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    // This test has to come first, because a header line also begins with "| " and would otherwise
    // be taken for a row. Just the beginning is compared, which allows further columns after these
    // three.
    if (line.starts_with("| Misuse | Debug build | Hardened build |")) {
      inTable = true;
    } else if (!inTable || line.starts_with("|---")) {
      // Skips two sorts of line: everything outside a table, and the rule of dashes below a
      // header. The latter has no space after its bar, so without this case it would be taken for
      // the end of the table.
      continue;
    } else if (!line.starts_with("| ")) {
      inTable = false;
    } else {
      std::vector<std::string> cells;
      // Starts at 2 to pass the leading "| " and cuts at each " | ". For "| a | stops | no | x |"
      // the bars are found at 3, 11 and 16, which gives the cells "a", "stops" and "no". The text
      // after the last such bar is not stored, so a row needs a further column behind the first
      // three to be counted. A cell must not contain " | " itself.
      for (std::size_t from = 2, bar = 0; (bar = line.find(" | ", from)) != std::string::npos; from = bar + 3) {
        cells.push_back(line.substr(from, bar - from));
      }
      if (cells.size() >= 3) {
        // Only the first word of the two build cells matters: one that begins with "stops" counts,
        // whatever explanation follows it.
        rows.push_back({cells[0], cells[1].starts_with("stops"), cells[2].starts_with("stops")});
      }
    }
  }
  return rows;
}

}  // namespace

// The table above holds a misuse for every row of the misuse tables that says a debug or a
// hardened build stops, and one that a hardened build checks for every row that says it
// does; each misuse names its row.
TEST(Misuse, EveryRowOfTheReadmeThatStopsTheProgramHasItsMisuseInTheTable) {
  const std::vector<CReadmeRow> rows = ReadmeMisuseRows();
  // Guards against a file that was not found or a header that was reworded. With no rows, the
  // second loop below would have nothing to check and would pass for every row of the document. It
  // is an ASSERT so that the test ends here.
  ASSERT_GT(rows.size(), 20u) << "the misuse tables, read from " << GENERICTREE_TEST_MISUSE_TABLES;
  for (const CMisuse& misuse : kMisuses) {
    // Counts the rows that the phrase fits and demands exactly one. Zero means that the row was
    // removed or reworded, two or more that the phrase is too short to tell rows apart.
    const auto named = std::count_if(rows.begin(), rows.end(), [&](const CReadmeRow& row) {
      return row.misuse.find(misuse.readme) != std::string::npos;
    });
    EXPECT_EQ(named, 1) << misuse.name << ": the misuse tables' row \"" << misuse.readme << "\"";
  }
  for (const CReadmeRow& row : rows) {
    const bool ofResources = row.misuse.find("resource") != std::string::npos ||
                             row.misuse.find("Types::Abandon") != std::string::npos;
    // Without memory resource support the misuses for these rows are not compiled into the table,
    // so asking for them would fail the test for no reason. The macro is used as a value here and
    // must be defined as 0 or 1 in every build.
    if (!GENERICTREE_PMR && ofResources) {
      continue;  // trees in memory resources need <memory_resource>
    }
    const auto ofRow = [&](const CMisuse& misuse) { return row.misuse.find(misuse.readme) != std::string::npos; };
    // For debug builds any misuse of the row will do, whether its check climbs or not, since both
    // sorts run there.
    if (row.debugStops) {
      EXPECT_TRUE(std::any_of(std::begin(kMisuses), std::end(kMisuses), ofRow)) << "no misuse for: " << row.misuse;
    }
    // This demands more than the test above: a row covered solely by misuses marked `climbs`
    // passes for debug builds but fails here, because those are skipped in a hardened build and
    // would leave its promise untested.
    if (row.hardenedStops) {
      EXPECT_TRUE(std::any_of(std::begin(kMisuses), std::end(kMisuses),
                              [&](const CMisuse& misuse) { return ofRow(misuse) && !misuse.climbs; }))
          << "no misuse that a hardened build checks for: " << row.misuse;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Misuse, ::testing::ValuesIn(kMisuses), [](const ::testing::TestParamInfo<CMisuse>& row) {
  std::string name;
  for (const char* c = row.param.name; *c != '\0'; ++c) {
    // GoogleTest accepts letters, digits and underscores in a parameter's name, while the row
    // names hold spaces, quotes and brackets. The cast to unsigned char is needed because
    // std::isalnum is undefined for a negative char.
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
});

#endif  // GENERICTREE_CHECKS

// The build this test is compiled in says, apart from the library's own logic, whether the
// checks must be on: so that checks compiled out of a debug or hardened build fail here
// instead of skipping the table above.
TEST(Misuse, ChecksAreOnInDebugAndHardenedBuildsAndOffInPlainReleaseBuilds) {
  // Stands outside the conditional block above, so it is compiled in every build. The expected
  // values come from the build and not from the library's headers; taken from the headers, both
  // sides would change together and the comparison would prove nothing.
  EXPECT_EQ(GENERICTREE_CHECKS, GENERICTREE_TEST_EXPECTS_CHECKS);
  EXPECT_EQ(GENERICTREE_DEBUG_CHECKS, GENERICTREE_TEST_EXPECTS_DEBUG_CHECKS);
}

// The permitted counterpart of the rows that refuse a child: what counts there is whether the
// child has a parent, not whether it has children. It needs no checks to be on and so runs in
// plain release builds as well.
TEST(Misuse, ARootWithChildrenMayBeAddedElsewhere) {
  auto root = Parse("n5(n6)");
  auto other = Parse("n7");
  // The move hands n5 with its whole subtree to n7, and `root` is null afterwards. The tree is
  // therefore described from `other`.
  other->AddChild(std::move(root));
  EXPECT_EQ(TestTree::Describe(*other), "n7(n5(n6))");
}
