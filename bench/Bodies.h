// SPDX-License-Identifier: MIT
#pragma once

// The benchmark bodies, one per kind of operation, written once for both contenders. Each
// process runs one job (TreeBench.cpp), so every tree timed here is built in a heap that has
// not yet freed a tree: the bodies that build trees keep them all until the end.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"

using CParents = std::vector<std::uint32_t>;

// Builds trees of one shape; its scratch is reserved once, before any timing.
template <class TContender>
class CBuilder {
 public:
  explicit CBuilder(const CParents& parents) : m_parents(parents) { m_scratch.reserve(parents.size()); }

  typename TContender::tree operator()() { return TContender::Build(m_parents, m_scratch); }

 private:
  const CParents& m_parents;
  std::vector<typename TContender::node*> m_scratch;
};

template <class TContender>
std::vector<typename TContender::tree> Reserved(const benchmark::State& state) {
  std::vector<typename TContender::tree> trees;
  trees.reserve(static_cast<std::size_t>(state.max_iterations) + 1);
  return trees;
}

inline void SetNodesProcessed(benchmark::State& state, std::size_t nodes) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
}

inline void SetPerNode(benchmark::State& state, const char* name, std::size_t total, std::size_t nodes) {
  state.counters[name] = static_cast<double>(total) / static_cast<double>(nodes);
}

// Times the builds, then counts the allocations of one more.
template <class TContender>
void BenchBuild(benchmark::State& state, const CParents& parents) {
  auto trees = Reserved<TContender>(state);
  CBuilder<TContender> build(parents);
  for (auto _ : state) {
    trees.push_back(build());
  }
  const CAllocationCount count = CountAllocations([&] { trees.push_back(build()); });
  SetNodesProcessed(state, parents.size());
  SetPerNode(state, "blocks/node", count.blocks, parents.size());
  SetPerNode(state, "bytes/node", count.requestedBytes, parents.size());
  SetPerNode(state, "usable/node", count.usableBytes, parents.size());
}

template <class TContender>
void BenchCopy(benchmark::State& state, const CParents& parents) {
  const auto source = CBuilder<TContender>(parents)();
  auto copies = Reserved<TContender>(state);
  for (auto _ : state) {
    copies.push_back(TContender::Copy(*source));
  }
  SetNodesProcessed(state, parents.size());
}

// Every tree destroyed was built before the first is destroyed.
template <class TContender>
void BenchDestroy(benchmark::State& state, const CParents& parents) {
  auto trees = Reserved<TContender>(state);
  CBuilder<TContender> build(parents);
  for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
    trees.push_back(build());
  }
  auto next = trees.begin();
  for (auto _ : state) {
    (next++)->reset();
  }
  SetNodesProcessed(state, parents.size());
}

// The walk never allocates, so the tree is built once, for all the runs of the process.
template <class TContender, auto TWalk>
void BenchWalk(benchmark::State& state, const CParents& parents) {
  static const typename TContender::tree tree = CBuilder<TContender>(parents)();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TWalk(*tree));
  }
  SetNodesProcessed(state, parents.size());
}

// One tree after another in the same memory, as users make them: each iteration times one
// operation on one tree, and between iterations, untimed, the contender gives back what the
// tree took (FinishTree, FinishCopy: destroying it, resetting its arena). A first round runs
// untimed, so that every timed one finds the memory as the one before left it.
template <class TContender>
void BenchBuildRounds(benchmark::State& state, const CParents& parents) {
  CBuilder<TContender> build(parents);
  TContender::FinishTree(build());
  for (auto _ : state) {
    auto tree = build();
    state.PauseTiming();
    TContender::FinishTree(std::move(tree));
    state.ResumeTiming();
  }
  SetNodesProcessed(state, parents.size());
}

template <class TContender>
void BenchCopyRounds(benchmark::State& state, const CParents& parents) {
  const auto source = CBuilder<TContender>(parents)();
  TContender::FinishCopy(TContender::Copy(*source));
  for (auto _ : state) {
    auto copy = TContender::Copy(*source);
    state.PauseTiming();
    TContender::FinishCopy(std::move(copy));
    state.ResumeTiming();
  }
  SetNodesProcessed(state, parents.size());
}

// A tree built untimed and dropped timed, a round at a time: the destroy (kAbandon false),
// with what gives the memory back for the next tree (an arena's Reset), or Types::Abandon.
template <class TContender, bool kAbandon = false>
void BenchDestroyRounds(benchmark::State& state, const CParents& parents) {
  CBuilder<TContender> build(parents);
  TContender::FinishTree(build());
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = build();
    state.ResumeTiming();
    if constexpr (kAbandon) {
      TContender::AbandonTree(std::move(tree));
    } else {
      TContender::FinishTree(std::move(tree));
    }
  }
  SetNodesProcessed(state, parents.size());
}

template <class TContender>
void BenchAbandonRounds(benchmark::State& state, const CParents& parents) {
  BenchDestroyRounds<TContender, true>(state, parents);
}
