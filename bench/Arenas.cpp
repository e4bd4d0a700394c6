// SPDX-License-Identifier: MIT
#include "bench/Arenas.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

std::optional<std::pmr::monotonic_buffer_resource> s_arena;
std::optional<std::pmr::unsynchronized_pool_resource> s_pool;

}  // namespace

void ReserveArena(std::size_t bytes) {
  if (bytes == 0) {
    return;
  }
  // Touched now, so that the timing pays no first touch of a page; never freed: the job's
  // process ends with its trees.
  auto* buffer = static_cast<std::byte*>(std::malloc(bytes));
  std::memset(buffer, 0xA5, bytes);
  s_arena.emplace(buffer, bytes);
  s_pool.emplace(&*s_arena);
}

std::pmr::memory_resource& BenchArena() { return *s_arena; }

std::pmr::memory_resource& BenchPool() { return *s_pool; }
