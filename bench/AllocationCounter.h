// SPDX-License-Identifier: MIT
#pragma once

// What the global operator new hands out while a piece of code runs. CountingNew.cpp replaces
// operator new in the benchmark program; it counts only between Start and Stop, so that the
// timed runs pay one untaken branch per allocation.

#include <cstddef>

struct CAllocationCount {
  std::size_t blocks = 0;
  std::size_t requestedBytes = 0;
  std::size_t usableBytes = 0;  // malloc_usable_size of each block: the requested size, rounded up
};

namespace AllocationCounter {
void Start() noexcept;
CAllocationCount Stop() noexcept;
}  // namespace AllocationCounter

template <class TFunction>
CAllocationCount CountAllocations(TFunction&& function) {
  AllocationCounter::Start();
  function();
  return AllocationCounter::Stop();
}
