// SPDX-License-Identifier: MIT
#pragma once

// The library with its nodes in memory resources: a monotonic arena (memory handed out by a
// bump pointer and released as a whole) and a pool (free lists by size, on such an arena).
// Each job's process has one of each, its memory reserved and touched before the timing, as
// the heap's is (Warmup.h), so that both start from mapped pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "bench/BenchNodes.h"
#include "bench/Shapes.h"
#include "tree/CloneUnique.h"
#include "tree/Resource.h"

// Makes the job's arena, with `bytes` of memory reserved and touched, and a pool on it; RunJob
// calls it before the timing, for the jobs whose nodes live in them (0: none).
void ReserveArena(std::size_t bytes);
std::pmr::monotonic_buffer_resource& BenchArena();
std::pmr::unsynchronized_pool_resource& BenchPool();

namespace {

// Every third node is a CBenchNode1, every third a CBenchNode2, as MakeBenchNode makes them.
[[maybe_unused]] CBenchNode* MakeBenchNodeIn(std::pmr::memory_resource& resource, std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return Types::MakeNode<CBenchNode1>(resource, payload).release();
    case 2: return Types::MakeNode<CBenchNode2>(resource, payload).release();
    default: return Types::MakeNode<CBenchNode>(resource, payload).release();
  }
}

// The library with its nodes in the resource that kResource gives: each made there as a root
// and appended by AddChild, as on the heap; copied into it by CloneUnique.
template <std::pmr::memory_resource& (*kResource)()>
struct CLibraryIn {
  using node = CBenchNode;
  using tree = std::unique_ptr<CBenchNode>;

  static tree Build(const std::vector<std::uint32_t>& parents, std::vector<node*>& scratch) {
    return tree(BuildShape(
        parents, scratch, [](std::size_t index) { return MakeBenchNodeIn(kResource(), index); },
        [](CBenchNode& parent, CBenchNode* child) { parent.AddChild(child); }));
  }

  static tree Copy(const node& root) { return Types::CloneUnique(root, &kResource()); }
};

[[maybe_unused]] std::pmr::memory_resource& ArenaResource() { return BenchArena(); }
[[maybe_unused]] std::pmr::memory_resource& PoolResource() { return BenchPool(); }

}  // namespace
