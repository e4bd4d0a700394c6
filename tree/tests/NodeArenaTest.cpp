// SPDX-License-Identifier: MIT
// Types::CNodeArena: bump allocation in blocks from its upstream, nothing released but as a
// whole, blocks kept by Reset for the next tree; a tree's destroy in it runs every destructor
// and releases nothing; AddressSanitizer sees a use of a destroyed node.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <utility>

#include "tree/CloneUnique.h"
#include "tree/GenericTree.h"
#include "tree/NodeArena.h"
#include "tree/Resource.h"
#include "tree/detail/Poison.h"
#include "tree/tests/CountingResource.h"
#include "tree/tests/GlobalNewCount.h"
#include "tree/tests/ResourceNodes.h"

namespace {

using TestTree::Build;
using TestTree::CCountingResource;
using TestTree::CItem;
using TestTree::Describe;
using TestTree::GlobalNews;

constexpr std::size_t kBlock = 4096;

// A comb of `teeth` nodes under a root.
template <class TResource>
std::unique_ptr<CItem> Comb(TResource& resource, int teeth) {
  std::unique_ptr<CItem> root = Types::MakeNode<CItem>(resource, 0);
  for (int label = 1; label <= teeth; ++label) {
    root->EmplaceChild(label);
  }
  return root;
}

TEST(NodeArena, TakesBlocksFromItsUpstreamAndHandsOutAlignedMemoryFromThem) {
  CCountingResource upstream;
  Types::CNodeArena arena(kBlock, &upstream);
  EXPECT_EQ(upstream.Live(), 0u) << "no block before the first allocation";
  EXPECT_EQ(arena.Upstream(), &upstream);
  EXPECT_EQ(arena.BlockSize(), kBlock);
  for (const std::size_t alignment : {1u, 8u, 16u, 64u, 256u}) {
    void* const storage = arena.allocate(24, alignment);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(storage) % alignment, 0u) << alignment;
  }
  EXPECT_EQ(upstream.Live(), 1u);
  EXPECT_NE(arena.allocate(0), nullptr);
  EXPECT_TRUE(arena.is_equal(arena));
  EXPECT_FALSE(arena.is_equal(upstream));

  void* const large = arena.allocate(kBlock);  // more than a page holds: a block of its own
  EXPECT_EQ(upstream.Live(), 2u);
  arena.deallocate(large, kBlock);
  EXPECT_EQ(upstream.Live(), 2u) << "nothing goes back but as a whole";
  EXPECT_GE(arena.Reserved(), 2 * kBlock);
  arena.Reset();
  EXPECT_EQ(upstream.Live(), 1u) << "Reset keeps the blocks of pages, not those of large requests";
  EXPECT_NE(arena.allocate(kBlock), nullptr);
  EXPECT_NE(arena.allocate(24), nullptr);
  EXPECT_EQ(upstream.Live(), 2u) << "the page block kept, one block for the new large request";
  arena.Release();
  EXPECT_EQ(upstream.Live(), 0u);
  EXPECT_EQ(arena.Reserved(), 0u);
}

// A tree's destroy in the arena runs every destructor and releases nothing; Reset keeps the
// blocks, so that the next tree takes no memory from upstream.
TEST(NodeArena, ResetKeepsItsBlocksForTheNextTree) {
  CCountingResource upstream;
  Types::CNodeArena arena(kBlock, &upstream);
  const std::size_t news = GlobalNews();
  const int destroyed = CItem::s_destroyed;
  auto tree = Comb(arena, 500);
  const std::size_t blocks = upstream.m_allocations;
  EXPECT_GT(blocks, 1u);
  const std::size_t reserved = arena.Reserved();
  tree.reset();
  EXPECT_EQ(CItem::s_destroyed, destroyed + 501);
  EXPECT_EQ(upstream.Live(), blocks);
  arena.Reset();
  EXPECT_EQ(upstream.Live(), blocks);

  tree = Comb(arena, 500);
  EXPECT_EQ(upstream.m_allocations, blocks) << "built in the blocks the first tree had";
  EXPECT_EQ(arena.Reserved(), reserved);
  const auto copy = Types::CloneUnique(*tree);
  EXPECT_GT(upstream.m_allocations, blocks) << "the copy needs blocks of its own";
  for (const CItem* node : std::as_const(*copy).subtree()) {
    EXPECT_EQ(Types::ResourceOf(*node), &arena);
  }
  EXPECT_EQ(GlobalNews(), news) << "nothing from the global heap";
}

// Dropped whole: no destructor runs, Reset takes the memory back.
TEST(NodeArena, AnAbandonedTreeIsTakenBackByReset) {
  CCountingResource upstream;
  Types::CNodeArena arena(kBlock, &upstream);
  const int destroyed = CItem::s_destroyed;
  for (int round = 0; round < 3; ++round) {
    auto tree = Build(arena);
    EXPECT_EQ(Describe(*tree), "0(1(3 4) 2(5))");
    Types::Abandon(std::move(tree));
    arena.Reset();
  }
  EXPECT_EQ(CItem::s_destroyed, destroyed);
  EXPECT_EQ(upstream.Live(), 1u) << "one block, kept";
}

// A node that fits in a page takes no header: the bench's node of 56 bytes takes one line.
// A node too large for a page lives after a header in a block of its own; one aligned to more
// than a line lives after a header, in a page if it fits there.
class CLarge : public CItem {
 public:
  using CItem::CItem;
  CItem* Clone() const override { return new CLarge(*this); }
  unsigned char m_bytes[5000] = {};
};

class alignas(128) CAlignedToMoreThanALine : public CItem {
 public:
  using CItem::CItem;
  CItem* Clone() const override { return new CAlignedToMoreThanALine(*this); }
};

TEST(NodeArena, NodesLieInItsPagesWithoutAHeaderAndLargeOnesAfterOne) {
  static_assert(sizeof(CItem) == (GENERICTREE_CHECKS ? 64 : 56), "links, count, virtual-table pointer, an int (and a serial)");
  CCountingResource upstream;
  Types::CNodeArena arena(&upstream);
  auto tree = Comb(arena, 200);
  const CItem* previous = nullptr;
  for (const CItem* node : tree->children()) {
    EXPECT_EQ(Types::ResourceOf(*node), &arena);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % 64, 0u) << "a line each";
    if (previous != nullptr && reinterpret_cast<std::uintptr_t>(node) % 4096 != 64) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) - reinterpret_cast<std::uintptr_t>(previous), 64u);
    }
    previous = node;
  }
  CItem& large = tree->EmplaceChild<CLarge>(1);
  CItem& aligned = tree->EmplaceChild<CAlignedToMoreThanALine>(2);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&aligned) % 128, 0u);
  for (const CItem* node : {&large, &aligned, large.Clone()}) {
    EXPECT_EQ(Types::ResourceOf(*node), node == &large || node == &aligned ? &arena : nullptr);
    if (node != &large && node != &aligned) {
      delete node;
    }
  }
  const auto copy = Types::CloneUnique(*tree);
  EXPECT_EQ(Types::ResourceOf(*copy->GetLastChild()), &arena);
  EXPECT_NE(dynamic_cast<const CAlignedToMoreThanALine*>(copy->GetLastChild()), nullptr);
  tree.reset();
  EXPECT_EQ(Describe(*copy).substr(0, 6), "0(1 2 ");
}

// A node of the arena made through it as a plain memory resource works too: it goes back
// through the resource, which takes nothing back.
TEST(NodeArena, ServesAsAPlainMemoryResource) {
  CCountingResource upstream;
  Types::CNodeArena arena(kBlock, &upstream);
  std::pmr::memory_resource& plain = arena;
  auto tree = Build(plain);
  EXPECT_EQ(Types::ResourceOf(*tree->GetFirstChild()), &arena);
  const auto copy = Types::CloneUnique(*tree, &plain);
  tree.reset();
  EXPECT_EQ(Describe(*copy), "0(1(3 4) 2(5))");
}

#if GENERICTREE_ASAN
// The storage of a destroyed node of the arena is poisoned, so that a use of it is reported
// as for a node freed on the heap.
TEST(NodeArenaDeathTest, AUseOfADestroyedNodeIsReported) {
  Types::CNodeArena arena;
  auto tree = Build(arena);
  CItem* const erased = tree->GetFirstChild();
  tree->EraseChild(erased);
  EXPECT_DEATH(static_cast<void>(*static_cast<volatile int*>(&erased->m_label)), "use-after-poison");
  tree.reset();
  arena.Reset();
  tree = Build(arena);  // the memory handed out again is alive
  EXPECT_EQ(Describe(*tree), "0(1(3 4) 2(5))");
}
#endif

}  // namespace
