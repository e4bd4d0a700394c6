// SPDX-License-Identifier: MIT
#include "demo/tests/CountingNew.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Plain counters without locking, so the figures hold only while a single thread allocates.
std::size_t s_live = 0;
std::size_t s_liveBytes = 0;
std::size_t s_peakBase = 0;  // s_liveBytes at the last ResetPeak
std::size_t s_peakBytes = 0;
std::size_t s_countdown = 0;  // 0: never fail

void* Allocate(std::size_t size) {
  // Reaching zero also disarms it: after FailAt(2) the first call succeeds, the second throws with
  // no counter changed, and the third succeeds.
  if (s_countdown != 0 && --s_countdown == 0) {
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory.
  void* storage = std::malloc(size == 0 ? 1 : size);
  if (storage == nullptr) {
    throw std::bad_alloc();
  }
  ++s_live;
  // The usable size, not the requested one, because Release gets only the pointer and must
  // subtract the same amount.
  s_liveBytes += malloc_usable_size(storage);
  s_peakBytes = std::max(s_peakBytes, s_liveBytes);
  return storage;
}

void Release(void* storage) noexcept {
  if (storage != nullptr) {
    --s_live;
    s_liveBytes -= malloc_usable_size(storage);
    std::free(storage);
  }
}

}  // namespace

namespace CountingNew {

std::size_t Live() { return s_live; }

void FailAt(std::size_t k) {
  s_countdown = k;
}

std::size_t PeakBytes() { return s_peakBytes - s_peakBase; }

// Peak and base start equal, so PeakBytes is 0 until live bytes exceed this level.
void ResetPeak() { s_peakBase = s_peakBytes = s_liveBytes; }

}  // namespace CountingNew

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* storage) noexcept { Release(storage); }
void operator delete[](void* storage) noexcept { Release(storage); }
void operator delete(void* storage, std::size_t) noexcept { Release(storage); }
void operator delete[](void* storage, std::size_t) noexcept { Release(storage); }
