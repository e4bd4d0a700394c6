// SPDX-License-Identifier: MIT
#pragma once

// The recursive operations (Clone(), the strategies, the pointer tree's recursive walk) go
// as deep as the chain, a million levels; they run on the main thread, so that malloc keeps
// its single-threaded paths. The main thread's stack can only grow as far as the limit that
// the program was started with, so this raises the limit and starts the program again.

// Returns when the stack limit is at least `bytes`, or as high as it can go (said on stderr).
void EnsureStackLimit(char** argv, unsigned long bytes);
