// SPDX-License-Identifier: MIT
// The global operator new of the benchmark program: malloc, counted while AllocationCounter
// is started. The array, nothrow and sized forms of the standard library forward to these.

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"

namespace {

bool s_counting = false;
CAllocationCount s_count;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  if (s_counting) {
    ++s_count.blocks;
    s_count.requestedBytes += size;
    s_count.usableBytes += malloc_usable_size(block);
  }
  return block;
}

}  // namespace

void AllocationCounter::Start() noexcept {
  s_count = {};
  s_counting = true;
}

CAllocationCount AllocationCounter::Stop() noexcept {
  s_counting = false;
  return s_count;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
