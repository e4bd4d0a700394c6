// SPDX-License-Identifier: MIT
// Every allocation of an operation fails in turn, until the operation completes: each time
// the exception reaches the caller, nothing is leaked and what existed before is unchanged.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "demo/DemoTree.h"
#include "demo/tests/CountingNew.h"
#include "nodes/Nodes.h"

namespace {

// The tree with every node's identifier, class and parent link checked.
std::string Describe(const CNodeBase& node) {
  std::string text = std::to_string(node.m_id) + node.GetName();
  for (const CNodeBase* child : node) {
    text += child->GetParent() == &node ? "(" : "(wrong parent ";
    text += Describe(*child) + ")";
  }
  return text;
}

// Runs `operation` with its k-th allocation failing, k = 1, 2, ..., until it completes;
// `check` runs after every failure. Returns the number of allocations the operation makes.
template <class TOperation, class TCheck>
std::size_t FailEveryAllocation(TOperation operation, TCheck check) {
  for (std::size_t k = 1;; ++k) {
    const std::size_t live = CountingNew::Live();
    CountingNew::FailAt(k);
    try {
      operation();
      CountingNew::FailAt(0);
      return k - 1;
    } catch (const std::bad_alloc&) {
      CountingNew::FailAt(0);
    }
    EXPECT_EQ(CountingNew::Live(), live) << "leak after failing allocation " << k;
    check(k);
  }
}

std::unique_ptr<CNodeBase> ThreeLevelTree() {
  auto head = std::make_unique<CNodeBase>();
  auto* a = new CNodeDerived1;
  head->AddChild(a);
  a->AddChild(new CNodeDerived2);
  a->AddChild(new CNodeBase);
  auto* b = new CNodeDerived2;
  head->AddChild(b);
  b->AddChild(new CNodeDerived1);
  return head;
}

}  // namespace

TEST(AllocationFailure, CloneLeavesNothingBehindAndTheSourceUnchanged) {
  const auto tree = ThreeLevelTree();
  const std::string before = Describe(*tree);
  std::unique_ptr<CNodeBase> copy;
  const std::size_t allocations = FailEveryAllocation(
      [&] { copy.reset(tree->Clone()); },
      [&](std::size_t k) { EXPECT_EQ(Describe(*tree), before) << "after failing allocation " << k; });
  EXPECT_EQ(allocations, 6u) << "one per node: their links live in them";
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetChildCount(), 2u);
}

// A child's element in its parent's list lives in the child: linking allocates nothing, so
// it cannot fail, and only making a node can.
TEST(AllocationFailure, LinkingAllocatesNothingAndOnlyMakingANodeCanFail) {
  const auto parent = ThreeLevelTree();
  const auto nothingLeft = [](std::size_t) { ADD_FAILURE() << "no allocation should have failed"; };
  auto first = std::make_unique<CNodeDerived1>();
  CNodeBase* second = new CNodeDerived2;
  auto third = std::make_unique<CNodeBase>();
  CNodeBase* const firstNode = first.get();
  const std::size_t live = CountingNew::Live();
  EXPECT_EQ(FailEveryAllocation([&] { parent->AddChild(std::move(first)); }, nothingLeft), 0u);
  EXPECT_EQ(FailEveryAllocation([&] { parent->InsertChild(parent->begin(), second); }, nothingLeft), 0u);
  EXPECT_EQ(FailEveryAllocation([&] { parent->InsertChild(parent->PositionOf(firstNode), std::move(third)); }, nothingLeft),
            0u);
  EXPECT_EQ(FailEveryAllocation([&] { parent->MoveChild(parent->end(), second); }, nothingLeft), 0u);
  EXPECT_EQ(CountingNew::Live(), live);
  EXPECT_EQ(parent->GetChildCount(), 5u);

  const std::string before = Describe(*parent);
  CNodeBase* emplaced = nullptr;
  const std::size_t allocations = FailEveryAllocation(
      [&] { emplaced = &parent->EmplaceChild<CNodeDerived1>(); },
      [&](std::size_t) { EXPECT_EQ(Describe(*parent), before) << "a failed emplace changes nothing"; });
  EXPECT_EQ(allocations, 1u) << "the node alone";
  EXPECT_EQ(parent->GetLastChild(), emplaced);
}

TEST(AllocationFailure, BuildingTheDemoTreeLeaksNothing) {
  CDemoTree tree;
  const std::size_t allocations = FailEveryAllocation([&] { tree = BuildDemoTree(); }, [](std::size_t) {});
  EXPECT_EQ(allocations, 10u) << "one per node";
  ASSERT_NE(tree.m_head, nullptr);
  EXPECT_EQ(std::distance(tree.m_head->deep_begin(), tree.m_head->deep_end()), 10);
}

// A breadth-first step queues the node it leaves when that node has children. When that
// allocation fails the iterator has not moved, so the walk goes on once memory is back; an
// end or a default iterator allocates nothing.
TEST(AllocationFailure, ABreadthFirstStepThatFailsHasNotMoved) {
  const auto tree = ThreeLevelTree();
  const auto range = std::as_const(*tree).breadth_first();
  EXPECT_EQ(FailEveryAllocation([&] { static_cast<void>(range.end()); }, [](std::size_t) {}), 0u);
  std::vector<const CNodeBase*> order;
  for (auto it = range.begin(); it != range.end();) {
    const CNodeBase* const at = *it;
    order.push_back(at);
    FailEveryAllocation([&] { ++it; }, [&](std::size_t) { EXPECT_EQ(*it, at) << "a failed step moved"; });
  }
  const CNodeBase* const a = tree->GetFirstChild();
  const CNodeBase* const b = tree->GetLastChild();
  EXPECT_EQ(order, (std::vector<const CNodeBase*>{tree.get(), a, b, a->GetFirstChild(), a->GetLastChild(),
                                                  b->GetFirstChild()}));
}

// The breadth-first walk queues the nodes whose children are still to come, about a level's
// worth: on a chain or a comb of 10^5 nodes a few pointers, on a tree whose levels hold a
// thousand nodes a few thousand.
TEST(AllocationFailure, ABreadthFirstWalkHoldsAboutOneLevel) {
  const auto chain = std::make_unique<CNodeBase>();
  CNodeBase* last = chain.get();
  for (int i = 0; i < 100'000; ++i) {
    last = &last->EmplaceChild<CNodeBase>();
  }
  const auto comb = std::make_unique<CNodeBase>();
  CNodeBase* spine = comb.get();
  for (int i = 0; i < 50'000; ++i) {
    spine->EmplaceChild<CNodeBase>();
    spine = &spine->EmplaceChild<CNodeBase>();
  }
  const auto broom = std::make_unique<CNodeBase>();
  for (int i = 0; i < 1'000; ++i) {
    broom->EmplaceChild<CNodeBase>().EmplaceChild<CNodeBase>().EmplaceChild<CNodeBase>();
  }
  const auto peak = [](const CNodeBase& tree) {
    CountingNew::ResetPeak();
    std::size_t nodes = 0;
    for (const CNodeBase* node : tree.breadth_first()) {
      nodes += node != nullptr ? 1 : 0;
    }
    return std::pair(nodes, CountingNew::PeakBytes());
  };
  EXPECT_EQ(peak(*chain).first, 100'001u);
  EXPECT_LE(peak(*chain).second, 64u);
  EXPECT_LE(peak(*comb).second, 128u);
  EXPECT_EQ(peak(*broom).first, 3'001u);
  EXPECT_GE(peak(*broom).second, 1'000 * sizeof(void*)) << "it does hold a level";
  EXPECT_LE(peak(*broom).second, 4 * 2 * 1'000 * sizeof(void*));
}
