// SPDX-License-Identifier: MIT
// Trees in a memory resource: every node made, copied or added comes from the resource and
// goes back to it, whichever tree it is in by then; nothing from the global heap, nothing left
// behind when an allocation fails; an arena dropped whole. This binary counts the global
// operator new (GlobalNewCount.h), to see that the nodes do not come from it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <string>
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

using TestTree::CCountingResource;
using TestTree::GlobalNews;

using TestTree::Build;
using TestTree::CAligned;
using TestTree::CItem;
using TestTree::COwnStorage;
using TestTree::CThrows;
using TestTree::Describe;

}  // namespace

TEST(Resource, EveryNodeOfABuiltTreeComesFromItsResourceAndGoesBackToIt) {
  CCountingResource resource;
  const int destroyed = CItem::s_destroyed;
  const std::size_t news = GlobalNews();
  auto tree = Build(resource);
  EXPECT_EQ(GlobalNews(), news) << "nothing from the global heap";
  EXPECT_EQ(resource.Live(), 6u);
  for (const CItem* node : std::as_const(*tree).subtree()) {
    EXPECT_EQ(Types::ResourceOf(*node), &resource);
  }
  const CItem* aligned = tree->GetLastChild();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignof(CAligned), 0u) << "an aligned class stays aligned";
  EXPECT_EQ(Describe(*tree), "0(1(3 4) 2(5))");
  tree.reset();
  EXPECT_EQ(resource.Live(), 0u);
  EXPECT_EQ(resource.m_liveBytes, 0u);
  EXPECT_EQ(CItem::s_destroyed, destroyed + 6);
}

// Moved between trees of two resources, detached, erased, or added from the heap: each node
// keeps its own storage, and goes back there at the end.
TEST(Resource, EachNodeKeepsItsOwnStorageWhereverItGoes) {
  CCountingResource a;
  CCountingResource b;
  auto first = Build(a);
  auto second = Build(b);
  CItem* one = first->GetFirstChild();
  second->MoveChild(second->end(), one);
  EXPECT_EQ(Types::ResourceOf(*one), &a);
  EXPECT_EQ(Describe(*second), "0(1(3 4) 2(5) 1(3 4))");
  std::unique_ptr<CItem> detached = second->DetachChild(second->GetFirstChild());
  detached.reset();
  EXPECT_EQ(b.Live(), 3u) << "b's own 1(3 4) went back to b";
  const std::size_t news = GlobalNews();
  first->AddChild(new CItem(9));
  EXPECT_EQ(GlobalNews(), news + 1);
  EXPECT_EQ(Types::ResourceOf(*first->GetLastChild()), nullptr) << "made by new: on the heap";
  COwnStorage& own = first->EmplaceChild<COwnStorage>(8);
  EXPECT_EQ(Types::ResourceOf(own), nullptr) << "a class with its own operator new keeps it";
  second->EraseChild(second->PositionOf(one));
  EXPECT_EQ(a.Live(), 3u);
  first.reset();
  second.reset();
  EXPECT_EQ(a.Live(), 0u);
  EXPECT_EQ(b.Live(), 0u);
}

// A copy goes where its source lives, or where the caller says; Clone() itself, a plain new,
// copies to the heap.
TEST(Resource, ACopyGoesWhereItsSourceLivesOrWhereTheCallerSays) {
  CCountingResource a;
  CCountingResource b;
  const auto tree = Build(a);
  std::size_t news = GlobalNews();
  const auto same = Types::CloneUnique(*tree);
  EXPECT_EQ(GlobalNews(), news);
  EXPECT_EQ(a.Live(), 12u);
  const auto named = Types::CloneUnique(*tree->GetFirstChild(), &b);
  EXPECT_EQ(b.Live(), 3u);
  EXPECT_EQ(GlobalNews(), news);
  for (const auto* copy : {same.get(), named.get()}) {
    for (const CItem* node : copy->subtree()) {
      EXPECT_EQ(Types::ResourceOf(*node), copy == same.get() ? &a : &b);
    }
  }
  EXPECT_EQ(Describe(*same), "0(1(3 4) 2(5))");
  EXPECT_NE(dynamic_cast<const CAligned*>(same->GetLastChild()), nullptr) << "each copy of its own class";
  const auto toHeap = Types::CloneUnique(*tree, nullptr);
  std::unique_ptr<CItem> direct(tree->Clone());
  EXPECT_EQ(GlobalNews(), news + 12);
  for (const auto* copy : {toHeap.get(), direct.get()}) {
    for (const CItem* node : copy->subtree()) {
      EXPECT_EQ(Types::ResourceOf(*node), nullptr);
    }
  }
  news = GlobalNews();
  const auto heapTree = std::make_unique<CItem>(7);
  heapTree->EmplaceChild(8);
  const auto heapCopy = Types::CloneUnique(*heapTree);
  EXPECT_EQ(GlobalNews(), news + 4) << "a heap node's copy is on the heap";
}

// The resource fails at each allocation of a copy in turn: the copy throws, everything it
// made went back, and the source is as it was.
TEST(Resource, AFailedAllocationOfACopyLeavesNothingBehindAndTheSourceUnchanged) {
  CCountingResource resource;
  const auto tree = Build(resource);
  const std::size_t live = resource.Live();
  for (std::size_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    resource.m_failAt = resource.m_allocations + k;
    try {
      const auto copy = Types::CloneUnique(*tree);
      resource.m_failAt = 0;
      EXPECT_EQ(Describe(*copy), Describe(*tree));
      EXPECT_EQ(k, live + 1) << "one allocation per node";
      break;
    } catch (const std::bad_alloc&) {
      resource.m_failAt = 0;
    }
    EXPECT_EQ(resource.Live(), live);
    EXPECT_EQ(Describe(*tree), "0(1(3 4) 2(5))");
  }
}

// The resource fails at each allocation of a build in turn: the failing EmplaceChild (or
// MakeNode) changes nothing, and what was built goes back whole.
TEST(Resource, AFailedAllocationOfABuildLeavesNothingBehind) {
  for (std::size_t failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    CCountingResource resource;
    resource.m_failAt = failAt;
    std::unique_ptr<CItem> tree;
    try {
      tree = Types::MakeNode<CItem>(resource, 0);
      CItem& one = tree->EmplaceChild(1);
      tree->EmplaceChild<CAligned>(2);
      one.EmplaceChild(3);
      one.EmplaceChild(4);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(resource.Live(), tree == nullptr ? 0 : failAt - 1);
      tree.reset();
      EXPECT_EQ(resource.Live(), 0u);
      continue;
    }
    EXPECT_EQ(Describe(*tree), "0(1(3 4) 2)");
    break;
  }
  CCountingResource resource;
  auto tree = Types::MakeNode<CItem>(resource, 0);
  EXPECT_THROW(tree->EmplaceChild<CThrows>(1), std::runtime_error);
  EXPECT_THROW(Types::MakeNode<CThrows>(resource, 2), std::runtime_error);
  EXPECT_EQ(resource.Live(), 1u) << "a constructor that throws leaves nothing in the resource";
  EXPECT_TRUE(tree->IsLeaf());
}

TEST(Resource, ATreeInAMonotonicOrAPoolResourceIsBuiltAndDestroyed) {
  CCountingResource upstream;
  {
    std::pmr::monotonic_buffer_resource arena(&upstream);
    auto tree = Build(arena);
    EXPECT_EQ(Describe(*tree), "0(1(3 4) 2(5))");
  }
  {
    std::pmr::unsynchronized_pool_resource pool(&upstream);
    auto tree = Build(pool);
    tree->ClearChildren();
    tree->EmplaceChild(7);
    EXPECT_EQ(Describe(*tree), "0(7)");
  }
  EXPECT_EQ(upstream.Live(), 0u);
}

// A base declared before the tree part is destroyed after it, so the nodes it deletes are
// destroyed while their owner's storage waits to be released: each goes back where it came
// from, the owner too.
class COwnerBase {
 public:
  virtual ~COwnerBase() = default;
  std::unique_ptr<CItem> m_owned;
};

class COwner : public COwnerBase, public Types::CGenericTree<COwner> {
 public:
  COwner() = default;
  COwner(const COwner& other) : COwnerBase(), Types::CGenericTree<COwner>(other) {}
  COwner* Clone() const override { return new COwner(*this); }
};

TEST(Resource, NodesDeletedByABaseDestroyedAfterTheTreePartGoBackWhereTheyCameFrom) {
  CCountingResource owners;
  CCountingResource owned;
  const std::size_t news = GlobalNews();
  {
    auto root = Types::MakeNode<COwner>(owners);
    COwner& child = root->EmplaceChild();
    root->m_owned = Build(owned);
    child.m_owned = Build(owned);
    child.EmplaceChild().m_owned = Types::MakeNode<CItem>(owned, 9);
    EXPECT_EQ(owners.Live(), 3u);
    EXPECT_EQ(owned.Live(), 13u);
  }
  EXPECT_EQ(owners.Live(), 0u);
  EXPECT_EQ(owned.Live(), 0u);
  EXPECT_EQ(owners.m_liveBytes + owned.m_liveBytes, 0u);
  EXPECT_EQ(GlobalNews(), news) << "nothing from the global heap";
}

// An arena's tree given up whole: no destructor runs and the arena takes the memory back.
TEST(Resource, AnAbandonedTreeRunsNoDestructor) {
  CCountingResource upstream;
  {
    std::pmr::monotonic_buffer_resource arena(&upstream);
    auto tree = Build(arena);
    const int destroyed = CItem::s_destroyed;
    Types::Abandon(std::move(tree));
    EXPECT_EQ(CItem::s_destroyed, destroyed);
  }
  EXPECT_EQ(upstream.Live(), 0u);
}

TEST(ResourceDeathTest, AbandoningATreeWithANodeOnTheHeapStops) {
#if !GENERICTREE_DEBUG_CHECKS
  GTEST_SKIP() << "a walk of the tree: debug builds only";
#else
  std::pmr::monotonic_buffer_resource arena;
  auto tree = Build(arena);
  tree->GetFirstChild()->AddChild(new CItem(9));
  EXPECT_EXIT(Types::Abandon(std::move(tree)), ::testing::KilledBySignal(SIGABRT),
              "GenericTree: Abandon: a node of the tree lives on the heap");
#endif
}

// A chain of a million nodes in an arena, built, copied and destroyed on a 256 KiB stack.
TEST(Resource, AMillionDeepChainInAnArenaRunsInConstantStack) {
  constexpr int kNodes = 1'000'000;
  std::pmr::monotonic_buffer_resource arena;
  const int destroyed = CItem::s_destroyed;
  bool allThere = false;
  TestTree::RunOnSmallStack([&] {
    auto root = Types::MakeNode<CItem>(arena, 0);
    CItem* last = root.get();
    for (int label = 1; label < kNodes; ++label) {
      last = &last->EmplaceChild(label);
    }
    const auto copy = Types::CloneUnique(*root);
    std::size_t nodes = 0;
    for (const auto* tree : {root.get(), copy.get()}) {
      for (const CItem* node : std::as_const(*tree).subtree()) {
        nodes += Types::ResourceOf(*node) == &arena ? 1 : 0;
      }
    }
    allThere = nodes == 2 * kNodes;
    root.reset();
  });
  EXPECT_TRUE(allThere);
  EXPECT_EQ(CItem::s_destroyed, destroyed + 2 * kNodes);
}
