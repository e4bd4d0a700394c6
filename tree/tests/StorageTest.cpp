// SPDX-License-Identifier: MIT
// Where a node lives, whatever its class does meanwhile: bases before and after the tree part
// that make, copy and delete nodes of their own in other resources; destructors that delete
// nodes nested deeper than a stack could hold; classes with an allocator of their own copied
// into a resource; Clone()s that make a node before their copy; a node's own members where the
// node lives; constructors that throw inside a new-expression, of classes aligned as new
// aligns and aligned to more.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/CloneUnique.h"
#include "tree/GenericTree.h"
#include "tree/Resource.h"
#include "tree/tests/CountingResource.h"
#include "tree/tests/GlobalNewCount.h"
#include "tree/tests/ResourceNodes.h"
#include "tree/tests/SmallStack.h"

namespace {

using TestTree::CAligned;
using TestTree::CCountingResource;
using TestTree::CItem;
using TestTree::COwnStorage;
using TestTree::GlobalDeletes;
using TestTree::GlobalNews;

// A node of a tree of its own, for the side trees below.
class CSide : public Types::CGenericTree<CSide> {
 public:
  CSide() = default;
  CSide(const CSide&) = default;
  virtual ~CSide() = default;
  CSide* Clone() const override { return new CSide(*this); }
};

// Owns a side node: made by its constructor in the resource it is given, copied by its copy
// constructor into the resource the side node lives in, deleted by its destructor.
template <class TSide>
class CSideOwner {
 public:
  explicit CSideOwner(std::pmr::memory_resource* sides) {
    if (sides != nullptr) {
      m_side = Types::MakeNode<TSide>(*sides);
    }
  }
  CSideOwner(const CSideOwner& other) {
    if (other.m_side != nullptr) {
      m_side = Types::CloneUnique(*other.m_side);
    }
  }
  virtual ~CSideOwner() = default;
  std::unique_ptr<TSide> m_side;
};

// The owning base before the tree part, as Loki's visitable base comes first in every Loki
// node class; its side node of another tree.
class COtherSideFirst : public CSideOwner<CSide>, public Types::CGenericTree<COtherSideFirst> {
 public:
  explicit COtherSideFirst(std::pmr::memory_resource* sides = nullptr) : CSideOwner(sides) {}
  COtherSideFirst(const COtherSideFirst&) = default;
  COtherSideFirst* Clone() const override { return new COtherSideFirst(*this); }
};

// Its side node of its own class, so that the side's making, copying and deleting nest
// inside the node's own.
class COwnSideFirst : public CSideOwner<COwnSideFirst>, public Types::CGenericTree<COwnSideFirst> {
 public:
  explicit COwnSideFirst(std::pmr::memory_resource* sides = nullptr) : CSideOwner(sides) {}
  COwnSideFirst(const COwnSideFirst&) = default;
  COwnSideFirst* Clone() const override { return new COwnSideFirst(*this); }
};

// The owning base after the tree part.
class COwnSideLast : public Types::CGenericTree<COwnSideLast>, public CSideOwner<COwnSideLast> {
 public:
  explicit COwnSideLast(std::pmr::memory_resource* sides = nullptr) : CSideOwner(sides) {}
  COwnSideLast(const COwnSideLast&) = default;
  COwnSideLast* Clone() const override { return new COwnSideLast(*this); }
};

template <class TNode>
class SideOwners : public ::testing::Test {};
using CSideOwnerClasses = ::testing::Types<COtherSideFirst, COwnSideFirst, COwnSideLast>;
TYPED_TEST_SUITE(SideOwners, CSideOwnerClasses);

// Every node of `root`'s subtree lives in `nodes`, and every side node in `sides`.
template <class TNode>
void ExpectWhere(const TNode& root, const std::pmr::memory_resource* nodes, const std::pmr::memory_resource* sides) {
  for (const TNode* node : root.subtree()) {
    EXPECT_EQ(Types::ResourceOf(*node), nodes);
    if (node->m_side != nullptr) {
      EXPECT_EQ(Types::ResourceOf(*node->m_side), sides);
    }
  }
}

TYPED_TEST(SideOwners, EachNodeLivesAndEndsWhereItWasMadeWhateverItsBasesMakeMeanwhile) {
  CCountingResource nodes;
  CCountingResource sides;
  CCountingResource copies;
  const std::size_t news = GlobalNews();
  {
    auto root = Types::MakeNode<TypeParam>(nodes, &sides);
    TypeParam& child = root->EmplaceChild(&sides);
    child.EmplaceChild();
    ExpectWhere(*root, &nodes, &sides);
    EXPECT_EQ(nodes.Live(), 3u);
    EXPECT_EQ(sides.Live(), 2u);

    const auto copy = Types::CloneUnique(*root);  // each base copies its side where the side lives
    const auto elsewhere = Types::CloneUnique(child, &copies);
    ExpectWhere(*copy, &nodes, &sides);
    ExpectWhere(*elsewhere, &copies, &sides);
    EXPECT_EQ(nodes.Live(), 6u);
    EXPECT_EQ(copies.Live(), 2u);
    EXPECT_EQ(sides.Live(), 5u);

    root->EraseChild(root->begin());
    EXPECT_EQ(nodes.Live(), 4u);
    EXPECT_EQ(sides.Live(), 4u);
  }
  EXPECT_EQ(nodes.Live() + sides.Live() + copies.Live(), 0u);
  EXPECT_EQ(nodes.m_liveBytes + sides.m_liveBytes + copies.m_liveBytes, 0u);
  EXPECT_EQ(GlobalNews(), news) << "nothing from the global heap";
}

TYPED_TEST(SideOwners, NodesOnTheHeapWithSidesInAResourceGoBackToBoth) {
  CCountingResource sides;
  {
    const auto root = std::make_unique<TypeParam>(&sides);
    root->EmplaceChild(&sides);
    const auto copy = Types::CloneUnique(*root);
    ExpectWhere(*copy, nullptr, &sides);
    EXPECT_EQ(sides.Live(), 4u);
  }
  EXPECT_EQ(sides.Live(), 0u);
}

// A chain of `length` nodes in which each one's side node is the next: deleting the first
// deletes the others from inside each other's destructors.
template <class TNode>
std::unique_ptr<TNode> SideChain(std::size_t length, std::pmr::memory_resource* resource) {
  std::unique_ptr<TNode> first;
  for (std::size_t i = 0; i < length; ++i) {
    auto node = resource != nullptr ? Types::MakeNode<TNode>(*resource) : std::make_unique<TNode>();
    node->m_side = std::move(first);
    node->EmplaceChild();  // destroyed inside its parent's destructor as well
    first = std::move(node);
  }
  return first;
}

TEST(Storage, DeletionsNestedInDestructorsRunInBoundedStackAtAnyDepth) {
  constexpr std::size_t kLength = 100'000;
  CCountingResource resource;
  std::unique_ptr<COwnSideFirst> inResource = SideChain<COwnSideFirst>(kLength, &resource);
  std::unique_ptr<COwnSideLast> onHeap = SideChain<COwnSideLast>(kLength, nullptr);
  EXPECT_EQ(resource.Live(), 2 * kLength);
  TestTree::RunOnSmallStack([&] {
    inResource.reset();
    onHeap.reset();
  });
  EXPECT_EQ(resource.Live(), 0u);
  EXPECT_EQ(resource.m_liveBytes, 0u);
}

// Within the stack they may take, the deletions nest as C++ runs them: a node deleted by a
// destructor is gone when the delete returns. (Past it, each waits until its deleter's
// destructor returns.)
class CWitness : public Types::CGenericTree<CWitness> {
 public:
  CWitness() = default;
  CWitness(const CWitness& other) : Types::CGenericTree<CWitness>(other) {}
  virtual ~CWitness() {
    m_side.reset();
    m_sideGoneInside = s_destroyed == m_sidesBelow;
    ++s_destroyed;
    if (m_report != nullptr) {
      *m_report = m_sideGoneInside;
    }
  }
  CWitness* Clone() const override { return new CWitness(*this); }
  std::unique_ptr<CWitness> m_side;
  std::size_t m_sidesBelow = 0;
  bool m_sideGoneInside = false;
  bool* m_report = nullptr;
  static inline std::size_t s_destroyed = 0;
};

TEST(Storage, ShallowDeletionsInDestructorsNestAsInPlainCxx) {
  std::unique_ptr<CWitness> first;
  for (std::size_t i = 0; i < 8; ++i) {
    auto node = std::make_unique<CWitness>();
    node->m_sidesBelow = i;
    node->m_side = std::move(first);
    first = std::move(node);
  }
  bool sideGoneInside = false;
  first->m_report = &sideGoneInside;
  CWitness::s_destroyed = 0;
  first.reset();
  EXPECT_TRUE(sideGoneInside) << "the seven below were destroyed inside the first one's destructor";
  EXPECT_EQ(CWitness::s_destroyed, 8u);
}

// A class with an allocator of its own keeps it when copied into a resource; its children go
// where the copy was asked to go.
TEST(Storage, AClassWithItsOwnAllocatorIsCopiedWithItAndItsChildrenIntoTheResource) {
  CCountingResource resource;
  COwnStorage* const own = new COwnStorage(1);
  const std::unique_ptr<CItem> root(own);
  own->EmplaceChild(2).EmplaceChild(3);
  own->EmplaceChild<COwnStorage>(4).EmplaceChild(5);
  const auto copy = Types::CloneUnique(*own, &resource);
  EXPECT_EQ(TestTree::Describe(*copy), "1(2(3) 4(5))");
  EXPECT_EQ(Types::ResourceOf(*copy), nullptr) << "its own allocator";
  EXPECT_EQ(resource.Live(), 3u) << "2, 3 and 5; 4 has its own allocator too";
  for (const CItem* node : std::as_const(*copy).subtree()) {
    EXPECT_EQ(Types::ResourceOf(*node), dynamic_cast<const COwnStorage*>(node) != nullptr ? nullptr : &resource);
  }
}

TEST(Storage, NodesOfDerivedClassesAreAbandonedAsTheyAreMade) {
  CCountingResource upstream;
  Types::CNodeArena arena(&upstream);
  const int destroyed = CItem::s_destroyed;
  std::unique_ptr<CAligned> made = Types::MakeNode<CAligned>(arena, 1);
  made->EmplaceChild(2);
  std::unique_ptr<CAligned> copy = Types::CloneUnique(*made);
  Types::Abandon(std::move(copy));
  Types::Abandon(std::move(made));
  EXPECT_EQ(CItem::s_destroyed, destroyed) << "no destructor ran";
}

// Clone()s that make a node before their copy: a node of another tree, a node that is gone
// before the copy is made, and a copy of a member, all leave the copy where it was asked for.
class CMakesFirst : public CItem {
 public:
  using CItem::CItem;
  CMakesFirst(const CMakesFirst&) = default;
  CItem* Clone() const override {
    const CSide other;
    const std::unique_ptr<CSide> otherTree(new CSide);
    { const std::unique_ptr<CItem> scratch(new CItem(0)); }
    const auto member = Types::CloneUnique(m_member);
    return new CMakesFirst(*this);
  }
  CItem m_member{9};
};

TEST(Storage, AClonesScratchNodesMadeBeforeItsCopyLeaveTheCopyWhereItWasAskedFor) {
  CCountingResource resource;
  const auto root = Types::MakeNode<CMakesFirst>(resource, 1);
  root->EmplaceChild<CMakesFirst>(2).EmplaceChild<CMakesFirst>(3);
  const std::size_t live = resource.Live();
  const auto copy = Types::CloneUnique(*root);
  for (const CItem* node : std::as_const(*copy).subtree()) {
    EXPECT_EQ(Types::ResourceOf(*node), &resource);
  }
  EXPECT_EQ(resource.Live(), 2 * live);
}

// A node of the same tree made before the copy and still alive when the copy is made took
// the copy's place in the resource: the program stops, in every build, naming the class.
class CKeepsAScratch : public CItem {
 public:
  using CItem::CItem;
  CKeepsAScratch(const CKeepsAScratch&) = default;
  CItem* Clone() const override {
    const std::unique_ptr<CItem> scratch(new CItem(0));
    return new CKeepsAScratch(*this);
  }
};

TEST(StorageDeathTest, ACloneThatKeepsANodeMadeBeforeItsCopyStops) {
  CCountingResource resource;
  const auto top = Types::MakeNode<CKeepsAScratch>(resource, 1);
  const auto parent = Types::MakeNode<CItem>(resource, 2);
  parent->EmplaceChild<CKeepsAScratch>(3);
  EXPECT_DEATH(static_cast<void>(Types::CloneUnique(*top)), "GenericTree: Clone: Clone\\(\\) made a node of this tree "
                                                             "before its copy.*CKeepsAScratch");
  EXPECT_DEATH(static_cast<void>(Types::CloneUnique(*parent)), "before its copy.*CKeepsAScratch");
  const auto onHeap = Types::CloneUnique(*parent, nullptr);  // a heap copy has nothing to take
  EXPECT_EQ(Types::ResourceOf(*onHeap->GetFirstChild()), nullptr);
}

// A node class whose constructors throw on demand: its copy constructor at the s_copiesLeft-th
// copy from now (0: never), the other when asked to.
template <std::size_t kAlignment>
class alignas(kAlignment) CThrows : public CItem {
 public:
  explicit CThrows(int label, bool fail = false) : CItem(label) {
    if (fail) {
      throw std::runtime_error("a constructor that fails");
    }
  }
  CThrows(const CThrows& other) : CItem(other) {
    if (s_copiesLeft != 0 && --s_copiesLeft == 0) {
      throw std::runtime_error("a copy that fails");
    }
  }
  CItem* Clone() const override { return new CThrows(*this); }
  static inline int s_copiesLeft = 0;
};

// Runs `body`, which throws, and gives how many global allocations it left behind.
template <class TBody>
std::ptrdiff_t HeapLeftBehindBy(TBody body) {
  const std::size_t news = GlobalNews();
  const std::size_t deletes = GlobalDeletes();
  EXPECT_THROW(body(), std::runtime_error);
  return static_cast<std::ptrdiff_t>(GlobalNews() - news) - static_cast<std::ptrdiff_t>(GlobalDeletes() - deletes);
}

// The new-expressions of the heap, of Clone() and of a copy, into a resource and not, give
// the storage back when the constructor throws; a class aligned to more than new's default
// takes other allocation functions, which must have their deallocation function too.
template <class TNode>
void ExpectFailedConstructorsToLeaveNothing() {
  EXPECT_EQ(HeapLeftBehindBy([] { const std::unique_ptr<CItem> node(new TNode(1, true)); }), 0) << "new";
  const auto root = std::make_unique<CItem>(1);
  root->EmplaceChild<TNode>(2).template EmplaceChild<TNode>(3);
  TNode::s_copiesLeft = 1;
  EXPECT_EQ(HeapLeftBehindBy([&] { const std::unique_ptr<CItem> copy(root->GetFirstChild()->Clone()); }), 0)
      << "Clone()";
  TNode::s_copiesLeft = 2;
  EXPECT_EQ(HeapLeftBehindBy([&] { static_cast<void>(Types::CloneUnique(*root)); }), 0) << "a copy on the heap";
  CCountingResource resource;
  TNode::s_copiesLeft = 2;
  EXPECT_THROW(static_cast<void>(Types::CloneUnique(*root, &resource)), std::runtime_error);
  EXPECT_THROW(static_cast<void>(Types::MakeNode<TNode>(resource, 4, true)), std::runtime_error);
  EXPECT_EQ(resource.Live(), 0u) << "a copy and a node made in a resource";
  TNode::s_copiesLeft = 0;
}

TEST(Storage, AConstructorThatThrowsInANewExpressionLeavesNothingBehind) {
  ExpectFailedConstructorsToLeaveNothing<CThrows<alignof(CItem)>>();
  ExpectFailedConstructorsToLeaveNothing<CThrows<64>>();
}

// A node class whose members allocate where the node lives, in its constructor and in its
// copy constructor, by the allocator Types::AllocatorOf gives for the node being made.
class CElement : public Types::CGenericTree<CElement> {
 public:
  explicit CElement(std::string_view name) : m_name(name, Types::AllocatorOf(*this)), m_attributes(Types::AllocatorOf(*this)) {
    m_attributes.emplace_back("an attribute long enough to be allocated");
  }
  CElement(const CElement& other)
      : Types::CGenericTree<CElement>(other),
        m_name(other.m_name, Types::AllocatorOf(*this)),
        m_attributes(other.m_attributes, Types::AllocatorOf(*this)) {}
  virtual ~CElement() = default;
  CElement* Clone() const override { return new CElement(*this); }

  std::pmr::string m_name;
  std::pmr::vector<std::pmr::string> m_attributes;
};

TEST(Storage, ANodesMembersAllocateWhereTheNodeLives) {
  CCountingResource resource;
  const std::size_t news = GlobalNews();
  {
    auto root = Types::MakeNode<CElement>(resource, "a root whose name is allocated too");
    root->EmplaceChild("a child whose name is allocated too").EmplaceChild("and a grandchild of the same kind");
    const auto copy = Types::CloneUnique(*root);
    EXPECT_EQ(copy->GetFirstChild()->GetFirstChild()->m_name, "and a grandchild of the same kind");
    EXPECT_EQ(copy->m_attributes.front().get_allocator().resource(), &resource);
    EXPECT_GT(resource.Live(), 6u) << "the names and attributes too";
  }
  EXPECT_EQ(GlobalNews(), news) << "nothing from the global heap";
  EXPECT_EQ(resource.Live(), 0u);

  const CElement onHeap("a node on the heap, whose members use the default resource");
  EXPECT_EQ(onHeap.m_name.get_allocator().resource(), std::pmr::get_default_resource());
}

// Abandoned in an arena, the members go with it: LeakSanitizer finds nothing (the asan preset).
TEST(Storage, AnAbandonedTreeWithMembersInAnArenaLeavesNothingBehind) {
  Types::CNodeArena arena;
  auto root = Types::MakeNode<CElement>(arena, "a root whose name is allocated too");
  root->EmplaceChild("a child whose name is allocated too");
  Types::Abandon(Types::CloneUnique(*root));
  Types::Abandon(std::move(root));
  arena.Release();
}

}  // namespace
