// SPDX-License-Identifier: MIT
#include "bench/Warmup.h"

#include <malloc.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;

// A page a frame, from the top down, as a recursion grows the stack.
[[gnu::noinline]] void TouchStackPages(std::size_t pages) {
  volatile char page[kPage];
  page[0] = 0;
  if (pages > 1) {
    TouchStackPages(pages - 1);
  }
  page[kPage - 1] = page[0];  // keeps the frame alive across the call: no tail call
}

}  // namespace

void WarmHeap(std::size_t bytes) {
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  // Below the mmap threshold (128 KiB), so that the blocks come from the heap itself; freed,
  // they merge back into its top.
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kBlock + 1);
  for (std::size_t done = 0; done < bytes; done += kBlock) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) {
      break;
    }
    // Not zeros: the compiler may turn malloc and a zeroing into calloc, which leaves fresh
    // pages untouched.
    std::memset(block, 0xA5, kBlock);
    blocks.push_back(block);
  }
  for (void* block : blocks) {
    std::free(block);
  }
}

void WarmStack(std::size_t bytes) { TouchStackPages(bytes / kPage + 1); }
