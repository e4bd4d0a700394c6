// SPDX-License-Identifier: MIT
#pragma once

// The library with its nodes in memory resources: a monotonic arena (memory handed out by a
// bump pointer and released as a whole) and a pool (free lists by size, on such an arena).
// Each job's process has one of each, its memory reserved and touched before the timing, as
// the heap's is (Warmup.h), so that both start from mapped pages.

#include <cstddef>
#include <memory>
#include <memory_resource>

#include "bench/BenchNodes.h"
#include "bench/LibraryOf.h"
#include "tree/CloneUnique.h"
#include "tree/Resource.h"

// Makes the job's arena, with `bytes` of memory reserved and touched, and a pool on it; RunJob
// calls it before the timing, for the jobs whose nodes live in them (0: none).
void ReserveArena(std::size_t bytes);
std::pmr::memory_resource& BenchArena();
std::pmr::memory_resource& BenchPool();

namespace {

using CResource = std::pmr::memory_resource& (*)();

// Every third node is a CBenchNode1, every third a CBenchNode2, as MakeBenchNode makes them.
template <CResource kResource>
CBenchNode* MakeBenchNodeIn(std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return Types::MakeNode<CBenchNode1>(kResource(), payload).release();
    case 2: return Types::MakeNode<CBenchNode2>(kResource(), payload).release();
    default: return Types::MakeNode<CBenchNode>(kResource(), payload).release();
  }
}

// Every node a CBenchNode: its deletion calls the same destructor each time, which the
// processor predicts, so that a destroy of such a tree shows what the classes in turn cost.
template <CResource kResource>
CBenchNode* MakeOneClassBenchNodeIn(std::size_t index) {
  return Types::MakeNode<CBenchNode>(kResource(), static_cast<int>(index)).release();
}

template <CResource kResource>
std::unique_ptr<CBenchNode> CloneIn(const CBenchNode& root) {
  return Types::CloneUnique(root, &kResource());
}

}  // namespace

// The library with its nodes in the resource that kResource gives: each made there as a root
// and appended by AddChild, as on the heap; copied into it by CloneUnique.
template <CResource kResource>
using CLibraryIn = CCopiedBy<CLibraryOf<CBenchNode, MakeBenchNodeIn<kResource>>, CloneIn<kResource>>;

// The same with every node of one class.
template <CResource kResource>
using COneClassIn = CCopiedBy<CLibraryOf<CBenchNode, MakeOneClassBenchNodeIn<kResource>>, CloneIn<kResource>>;
