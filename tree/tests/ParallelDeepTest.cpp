// SPDX-License-Identifier: MIT
// The parallel passes over a chain and a comb of a million nodes, called from a thread with a
// 256 KiB stack while the arena's worker threads have stacks of that size too: a recursion
// anywhere, on any thread, overflows it. A chain has nothing to hand to another thread, so
// its passes run on the calling thread alone.

#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tree/Parallel.h"
#include "tree/tests/ParallelTree.h"
#include "tree/tests/SmallStack.h"

using ParallelTest::CItem;
using ParallelTest::CShape;
using ParallelTest::EShape;

namespace {

// Before any test starts the scheduler's worker threads: every one of them gets a small stack.
const tbb::global_control g_workerStacks(tbb::global_control::thread_stack_size, TestTree::kSmallStack);

constexpr std::size_t kNodes = 1'000'000;

constexpr CShape kDeepShapes[] = {{"chain", EShape::kChain}, {"comb", EShape::kComb}};

class ParallelDeep : public ::testing::TestWithParam<CShape> {};

}  // namespace

TEST_P(ParallelDeep, EveryPassRunsInConstantStackOnEveryThread) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = ParallelTest::MakeTree(GetParam().m_shape, kNodes, nodes);
  // What the passes must find, from the sequential walks.
  const std::vector<std::size_t> sizes = ParallelTest::SubtreeSizes(*root, kNodes);
  std::vector<std::size_t> depths(kNodes, 0);
  for (const auto [node, depth] : std::as_const(*root).subtree_with_depth()) {
    depths[node->m_label] = depth;
  }

  std::atomic<std::size_t> calls{0};
  std::atomic<bool> otherThread{false};
  TestTree::RunOnSmallStack([&] {
    const std::thread::id caller = std::this_thread::get_id();
    Types::ParallelForEach(*root, [&](CItem& node) {
      ++calls;
      node.m_size = node.m_depth = 0;
      if (std::this_thread::get_id() != caller) {
        otherThread = true;
      }
    });
    Types::ParallelTopDown(*root, [](CItem& node) { node.m_depth = node.IsRoot() ? 0 : node.GetParent()->m_depth + 1; });
    Types::ParallelBottomUp(*root, [](CItem& node) {
      node.m_size = 1;
      for (const CItem* child : node.children()) {
        node.m_size += child->m_size;
      }
    });
  });

  EXPECT_EQ(calls.load(), kNodes);
  if (GetParam().m_shape == EShape::kChain) {
    EXPECT_FALSE(otherThread) << "a chain has no piece to hand away";
  }
  for (const CItem* node : nodes) {
    ASSERT_EQ(node->m_size, sizes[node->m_label]) << "node " << node->m_label;
    ASSERT_EQ(node->m_depth, depths[node->m_label]) << "node " << node->m_label;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParallelDeep, ::testing::ValuesIn(kDeepShapes),
                         [](const ::testing::TestParamInfo<CShape>& shape) { return ParallelTest::ShapeName(shape.param); });
