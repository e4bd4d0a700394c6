// SPDX-License-Identifier: MIT
// How a parallel pass stops: an exception from f at a random node leaves the pass, after
// every call that had started has returned and before any other starts; a change of the
// subtree's shape stops a debug build with a message.

#include <gtest/gtest.h>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tree/Parallel.h"
#include "tree/tests/ParallelTree.h"

using ParallelTest::CItem;
using ParallelTest::EShape;
using ParallelTest::MakeTree;

namespace {

enum class EPass { kForEach, kTopDown, kBottomUp };

constexpr EPass kPasses[] = {EPass::kForEach, EPass::kTopDown, EPass::kBottomUp};

const char* NameOf(EPass pass) {
  switch (pass) {
    case EPass::kForEach: return "ParallelForEach";
    case EPass::kTopDown: return "ParallelTopDown";
    case EPass::kBottomUp: return "ParallelBottomUp";
  }
  return "?";
}

template <class F>
void RunPass(EPass pass, CItem& root, const F& f) {
  switch (pass) {
    case EPass::kForEach: Types::ParallelForEach(root, f); break;
    case EPass::kTopDown: Types::ParallelTopDown(root, f); break;
    case EPass::kBottomUp: Types::ParallelBottomUp(root, f); break;
  }
}

// The run in which this thread saw its pass's task group cancelled.
thread_local std::uint64_t t_sawCancelled = 0;

struct CThrown : std::runtime_error {
  explicit CThrown(std::size_t label) : std::runtime_error("f failed at node " + std::to_string(label)) {}
};

}  // namespace

// One thread: the calls are exactly the walk's order up to the node that throws.
TEST(ParallelStop, OnOneThreadTheCallsEndAtTheNodeThatThrows) {
  std::mt19937 random(7);
  tbb::task_arena one(1);
  for (const EPass pass : kPasses) {
    std::vector<CItem*> nodes;
    const std::unique_ptr<CItem> root = MakeTree(EShape::kRandom, 5000, nodes);
    const std::size_t thrower = std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(random);
    std::vector<std::size_t> called;
    std::string message;
    one.execute([&] {
      try {
        RunPass(pass, *root, [&](CItem& node) {
          called.push_back(node.m_label);
          if (node.m_label == thrower) {
            throw CThrown(node.m_label);
          }
        });
      } catch (const CThrown& thrown) {
        message = thrown.what();
      }
    });
    EXPECT_EQ(message, "f failed at node " + std::to_string(thrower)) << NameOf(pass);
    std::vector<std::size_t> expected;
    const auto walk = [&](const auto& range) {
      for (const CItem* node : range) {
        expected.push_back(node->m_label);
        if (node->m_label == thrower) {
          break;
        }
      }
    };
    if (pass == EPass::kBottomUp) {
      walk(std::as_const(*root).postorder_subtree());
    } else {
      walk(std::as_const(*root).subtree());
    }
    EXPECT_EQ(called, expected) << NameOf(pass);
  }
}

// Every thread: the calls running when f throws hold on until the pass's task group is being
// cancelled, which comes after the pass has seen the exception. A thread that has seen that
// starts no further call; no call runs when the exception leaves the pass, nor after it.
TEST(ParallelStop, NoCallStartsOnAThreadOnceThePassHasSeenTheException) {
  std::mt19937 random(11);
  std::uint64_t run = 0;
  for (const EShape shape : {EShape::kFourAry, EShape::kRandom, EShape::kWide}) {
    for (const EPass pass : kPasses) {
      ++run;
      std::vector<CItem*> nodes;
      const std::unique_ptr<CItem> root = MakeTree(shape, 20000, nodes);
      const std::size_t thrower = std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(random);
      std::atomic<bool> thrown{false};
      std::atomic<int> running{0}, startedLate{0}, held{0}, calls{0};
      std::string message;
      try {
        RunPass(pass, *root, [&](CItem& node) {
          if (t_sawCancelled == run) {
            ++startedLate;
          }
          ++running;
          ++calls;
          if (node.m_label == thrower) {
            thrown = true;
            --running;
            throw CThrown(node.m_label);
          }
          if (thrown) {
            ++held;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!tbb::is_current_task_group_canceling() && std::chrono::steady_clock::now() < deadline) {
              std::this_thread::yield();
            }
            t_sawCancelled = run;
          }
          --running;
        });
      } catch (const CThrown& caught) {
        message = caught.what();
        EXPECT_EQ(running.load(), 0) << "a call still runs as the exception leaves the pass";
      }
      EXPECT_EQ(message, "f failed at node " + std::to_string(thrower)) << NameOf(pass);
      EXPECT_EQ(startedLate.load(), 0) << NameOf(pass) << ": calls started on a thread that saw the pass cancelled";
      EXPECT_LE(held.load(), static_cast<int>(nodes.size()));
      const int after = calls.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(calls.load(), after) << "a call after the pass";
    }
  }
}

// A pass that throws leaves nothing behind: the next pass over the tree runs whole.
TEST(ParallelStop, APassAfterAnExceptionRunsWhole) {
  std::vector<CItem*> nodes;
  const std::unique_ptr<CItem> root = MakeTree(EShape::kRandom, 20000, nodes);
  EXPECT_THROW(Types::ParallelBottomUp(*root,
                                       [](CItem& node) {
                                         if (node.m_label == 1234) {
                                           throw CThrown(node.m_label);
                                         }
                                       }),
               CThrown);
  std::atomic<std::size_t> calls{0};
  Types::ParallelBottomUp(*root, [&](CItem&) { ++calls; });
  EXPECT_EQ(calls.load(), nodes.size());
}

// f that changes the subtree's shape breaks the pass's rule: a debug build stops; the other
// builds do not look.
TEST(ParallelStopDeathTest, AChangeOfShapeStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const EPass pass : kPasses) {
    const auto grow = [pass] {
      std::vector<CItem*> nodes;
      const std::unique_ptr<CItem> root = MakeTree(EShape::kFourAry, 500, nodes);
      tbb::task_arena one(1);  // one thread: the edit races with nothing
      one.execute([&] {
        RunPass(pass, *root, [](CItem& node) {
          if (node.m_label == 100) {
            node.EmplaceChild<CItem>(0);
          }
        });
      });
      return root->GetSubtreeSize();
    };
#if GENERICTREE_DEBUG_CHECKS
    EXPECT_DEATH(grow(), std::string("GenericTree: ") + NameOf(pass) +
                             ": the subtree's shape changed during the pass \\(f may change its node's data only\\)")
        << NameOf(pass);
#else
    EXPECT_EQ(grow(), 501u);
#endif
  }
}
