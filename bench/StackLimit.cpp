// SPDX-License-Identifier: MIT
#include "bench/StackLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

// Raises the soft stack limit towards `bytes` and restarts the program under it; the second start
// finds nothing left to raise and returns.
void EnsureStackLimit(char** argv, unsigned long bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes) {
    return;
  }
  if (limit.rlim_cur == limit.rlim_max) {
    std::fprintf(stderr, "tree_bench: stack limited to %lu bytes; deep chains may crash\n",
                 static_cast<unsigned long>(limit.rlim_cur));
    return;
  }
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? bytes : std::min<rlim_t>(bytes, limit.rlim_max);
  if (setrlimit(RLIMIT_STACK, &limit) == 0) {
    execv("/proc/self/exe", argv);
  }
  // Reached when setrlimit fails or execv returns, which it does only on failure.
  std::perror("tree_bench: cannot restart with a larger stack");
}
