// SPDX-License-Identifier: MIT
// The parallel passes of tree/Parallel.h: each calls f once on every node, in the order its
// pass promises, on the threads of the caller's arena and no others, with subtrees smaller
// than the grain on one thread. The orders are proved by a clock: every call reads a global
// counter when it starts and when it ends, and a call that must come after another starts
// after that one ended.

#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tree/Parallel.h"
#include "tree/tests/ParallelTree.h"

using ParallelTest::CItem;
using ParallelTest::CShape;
using ParallelTest::EShape;
using ParallelTest::MakeTree;

namespace {

// What each call did, by the label of its node; every entry is written by its own node's
// call only.
struct CCalls {
  explicit CCalls(std::size_t size) : m_start(size), m_end(size), m_count(size), m_thread(size) {}

  void Record(const CItem& node, std::size_t work = 0) {
    const std::size_t label = node.m_label;
    m_start[label] = m_clock.fetch_add(1);
    ++m_count[label];
    m_thread[label] = std::this_thread::get_id();
    Spin(work);
    m_end[label] = m_clock.fetch_add(1);
  }

  // A few hundred nanoseconds a node, so that the calls of several threads interleave.
  static void Spin(std::size_t work) {
    volatile std::size_t sink = 0;
    for (std::size_t i = 0; i < work; ++i) {
      sink = sink + i;
    }
  }

  std::atomic<std::uint64_t> m_clock{0};
  std::vector<std::uint64_t> m_start, m_end;
  std::vector<std::atomic<int>> m_count;
  std::vector<std::thread::id> m_thread;
};

constexpr std::size_t kWork = 200;

class Parallel : public ::testing::TestWithParam<CShape> {
 protected:
  // Sizes that leave one node, one piece and many.
  static constexpr std::size_t kSizes[] = {1, 2, 100, 20000};
};

}  // namespace

TEST_P(Parallel, ForEachCallsEveryNodeOnceAndNoOtherNode) {
  for (const std::size_t size : kSizes) {
    std::vector<CItem*> nodes;
    const std::unique_ptr<CItem> root = MakeTree(GetParam().m_shape, size, nodes);
    CCalls calls(size);
    Types::ParallelForEach(*root, [&](CItem& node) { calls.Record(node, kWork); });
    for (const CItem* node : nodes) {
      ASSERT_EQ(calls.m_count[node->m_label], 1) << "node " << node->m_label << " of " << size;
    }
  }
}

TEST_P(Parallel, TopDownCallsANodeOnlyAfterItsParentReturnedAndFindsItsDepth) {
  for (const std::size_t size : kSizes) {
    std::vector<CItem*> nodes;
    const std::unique_ptr<CItem> root = MakeTree(GetParam().m_shape, size, nodes);
    CCalls calls(size);
    Types::ParallelTopDown(*root, [&](CItem& node) {
      calls.Record(node, kWork);
      node.m_depth = node.IsRoot() ? 0 : node.GetParent()->m_depth + 1;  // reads the parent's result
    });
    for (const CItem* node : nodes) {
      ASSERT_EQ(calls.m_count[node->m_label], 1);
      if (const CItem* parent = node->GetParent()) {
        ASSERT_GT(calls.m_start[node->m_label], calls.m_end[parent->m_label]) << "node " << node->m_label;
      }
    }
    for (const auto [node, depth] : std::as_const(*root).subtree_with_depth()) {
      ASSERT_EQ(node->m_depth, depth) << "node " << node->m_label;
    }
  }
}

TEST_P(Parallel, BottomUpCallsANodeOnlyAfterAllItsChildrenReturnedAndFindsItsSize) {
  for (const std::size_t size : kSizes) {
    std::vector<CItem*> nodes;
    const std::unique_ptr<CItem> root = MakeTree(GetParam().m_shape, size, nodes);
    CCalls calls(size);
    Types::ParallelBottomUp(*root, [&](CItem& node) {
      calls.Record(node, kWork);
      node.m_size = 1;
      for (const CItem* child : node.children()) {
        node.m_size += child->m_size;  // reads the children's results
      }
    });
    const std::vector<std::size_t> sizes = ParallelTest::SubtreeSizes(*root, size);
    for (const CItem* node : nodes) {
      ASSERT_EQ(calls.m_count[node->m_label], 1);
      for (const CItem* child : node->children()) {
        ASSERT_GT(calls.m_start[node->m_label], calls.m_end[child->m_label]) << "node " << node->m_label;
      }
      ASSERT_EQ(node->m_size, sizes[node->m_label]) << "node " << node->m_label;
    }
  }
}

TEST_P(Parallel, SubtreesSmallerThanTheGrainAreWalkedByOneThread) {
  constexpr std::size_t kSize = 20000;
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(GetParam().m_shape, kSize, nodes);
  const std::vector<std::size_t> sizes = ParallelTest::SubtreeSizes(*root, kSize);
  for (const std::size_t grain : {std::size_t{2}, std::size_t{30}, std::size_t{700}}) {
    for (const bool bottomUp : {false, true}) {
      CCalls calls(kSize);
      const auto record = [&](CItem& node) { calls.Record(node, kWork); };
      if (bottomUp) {
        Types::ParallelBottomUp(*root, record, grain);
      } else {
        Types::ParallelForEach(*root, record, grain);
      }
      // A subtree is on one thread when each of its nodes is on its parent's.
      for (const CItem* node : nodes) {
        ASSERT_EQ(calls.m_count[node->m_label], 1);
        const CItem* parent = node->GetParent();
        if (parent != nullptr && sizes[parent->m_label] < grain) {
          ASSERT_EQ(calls.m_thread[node->m_label], calls.m_thread[parent->m_label])
              << "node " << node->m_label << " below node " << parent->m_label << ", grain " << grain;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Parallel, ::testing::ValuesIn(ParallelTest::kShapes),
                         [](const ::testing::TestParamInfo<CShape>& shape) { return ParallelTest::ShapeName(shape.param); });

TEST(ParallelPass, CoversTheSubtreeOfTheNodeGivenAndNothingAroundIt) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(EShape::kFourAry, 5000, nodes);
  CItem& inner = *root->GetChild(1);
  CCalls calls(nodes.size());
  Types::ParallelTopDown(inner, [&](CItem& node) {
    calls.Record(node);
    node.m_depth = &node == &inner ? 0 : node.GetParent()->m_depth + 1;
  });
  std::size_t called = 0;
  for (const CItem* node : nodes) {
    const bool inside = node == &inner || inner.IsAncestorOf(node);
    ASSERT_EQ(calls.m_count[node->m_label], inside ? 1 : 0) << "node " << node->m_label;
    called += inside ? 1 : 0;
  }
  EXPECT_EQ(called, inner.GetSubtreeSize());
  for (const auto [node, depth] : std::as_const(inner).subtree_with_depth()) {
    ASSERT_EQ(node->m_depth, depth);
  }
}

TEST(ParallelPass, TakesANodeOfADerivedClassAndAConstNode) {
  std::vector<CItem*> nodes;
  std::unique_ptr<CItem> root = MakeTree(EShape::kRandom, 3000, nodes);
  auto& group = dynamic_cast<ParallelTest::CGroup&>(*root);
  Types::ParallelBottomUp(group, [](CItem& node) { node.m_size = node.GetChildCount(); });
  const ParallelTest::CGroup& constGroup = group;
  std::atomic<std::size_t> children{0};
  Types::ParallelForEach(constGroup, [&](const CItem& node) { children += node.m_size; });  // f(const CItem&)
  EXPECT_EQ(children.load(), nodes.size() - 1);
}

// A pass is its own task group: cancelling the caller's does not cut it short.
TEST(ParallelPass, RunsToItsEndWhenTheCallersTaskGroupIsCancelled) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(EShape::kRandom, 20000, nodes);
  std::atomic<std::size_t> calls{0};
  tbb::task_group group;
  group.run([&] {
    Types::ParallelForEach(*root, [&](CItem&) {
      if (++calls == 100) {
        group.cancel();
      }
    });
  });
  EXPECT_EQ(group.wait(), tbb::task_group_status::canceled);
  EXPECT_EQ(calls.load(), nodes.size());
}

TEST(ParallelPass, RunsOnTheThreadsOfTheCallersArenaOnly) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(EShape::kFourAry, 20000, nodes);
  const auto threadsOf = [&](auto run) {
    CCalls calls(nodes.size());
    run([&](CItem& node) { calls.Record(node, kWork); });
    return std::set<std::thread::id>(calls.m_thread.begin(), calls.m_thread.end());
  };
  tbb::task_arena two(2);
  const auto inTwo = threadsOf([&](const auto& f) { two.execute([&] { Types::ParallelForEach(*root, f); }); });
  EXPECT_LE(inTwo.size(), 2u);
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const auto alone = threadsOf([&](const auto& f) { Types::ParallelBottomUp(*root, f); });
  EXPECT_EQ(alone, std::set<std::thread::id>{std::this_thread::get_id()});
}

// The calling thread's calls wait, after its first few hundred, until another thread has made
// one: a pass that handed no work to the arena's other threads would wait for the full timeout.
TEST(ParallelPass, HandsWorkToTheArenasOtherThreads) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(EShape::kFourAry, 20000, nodes);
  tbb::task_arena four(4);
  for (const bool bottomUp : {false, true}) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> joined{false};
    std::atomic<int> callerCalls{0};
    const auto f = [&](CItem&) {
      if (std::this_thread::get_id() != caller) {
        joined = true;
      } else if (++callerCalls > 300) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!joined && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
      }
    };
    four.execute([&] {
      if (bottomUp) {
        Types::ParallelBottomUp(*root, f);
      } else {
        Types::ParallelTopDown(*root, f);
      }
    });
    EXPECT_TRUE(joined) << (bottomUp ? "bottom-up" : "top-down");
  }
}
