// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// The global operator new of this test binary counts what is alive and can be told to throw
// std::bad_alloc at the k-th allocation from now.
namespace CountingNew {

// Allocations made and not yet released.
std::size_t Live();

// The `k`-th allocation from now (1 for the next one) throws; 0 disarms.
void FailAt(std::size_t k);

// The most bytes alive at once (as malloc_usable_size counts them) since the last call of
// ResetPeak, beyond what was alive then.
std::size_t PeakBytes();
void ResetPeak();

}  // namespace CountingNew
