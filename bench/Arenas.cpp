// SPDX-License-Identifier: MIT
#include "bench/Arenas.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Declared before s_pool, so destroyed after it: the pool's destructor still returns its chunks to
// this resource.
std::optional<std::pmr::monotonic_buffer_resource> s_poolMemory;
std::optional<std::pmr::unsynchronized_pool_resource> s_pool;
std::optional<std::pmr::monotonic_buffer_resource> s_treeMonotonic;
std::optional<std::pmr::monotonic_buffer_resource> s_copyMonotonic;

}  // namespace

void ReservePool(std::size_t bytes) {
  if (bytes == 0) {
    return;
  }
  // Touched now, so that the timing pays no first touch of a page; never freed: the job's
  // process ends with its trees.
  auto* buffer = static_cast<std::byte*>(std::malloc(bytes));
  std::memset(buffer, 0xA5, bytes);
  // A request beyond `bytes` does not fail but goes to the default upstream, which would put heap
  // allocations inside the timing.
  s_poolMemory.emplace(buffer, bytes);
  s_pool.emplace(&*s_poolMemory);
}

// Requires: an earlier ReservePool with a nonzero size, or the optional is empty.
std::pmr::memory_resource& BenchPool() { return *s_pool; }

Types::CNodeArena& TreeArena() {
  static Types::CNodeArena arena;
  return arena;
}

Types::CNodeArena& CopyArena() {
  static Types::CNodeArena arena;
  return arena;
}

std::pmr::monotonic_buffer_resource& TreeMonotonic() {
  if (!s_treeMonotonic) {
    s_treeMonotonic.emplace();
  }
  return *s_treeMonotonic;
}

std::pmr::monotonic_buffer_resource& CopyMonotonic() {
  if (!s_copyMonotonic) {
    s_copyMonotonic.emplace();
  }
  return *s_copyMonotonic;
}

// Requires: no node of the last tree is used again. The new resource starts from the initial block
// size, so each tree pays the same growth.
void RenewTreeMonotonic() {
  s_treeMonotonic.reset();
  s_treeMonotonic.emplace();
}

// Leaves the tree's resource alone, so the source outlives its copies.
void RenewCopyMonotonic() {
  s_copyMonotonic.reset();
  s_copyMonotonic.emplace();
}
