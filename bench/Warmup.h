// SPDX-License-Identifier: MIT
#pragma once

// Maps, ahead of the timing, the memory that a job will touch for the first time, so that the
// timed code pays for itself and not for the kernel's first touch of each page (a cost of the
// footprint, which the allocation table accounts for apart).

#include <cstddef>

// Grows malloc's heap by `bytes` of touched memory and gives it back to malloc, which keeps
// it (trimming is turned off). The heap then hands out the same fresh, consecutive addresses
// as before, on pages that are already mapped.
void WarmHeap(std::size_t bytes);

// Touches `bytes` of stack below the caller, for the recursions of a deep chain.
void WarmStack(std::size_t bytes);
