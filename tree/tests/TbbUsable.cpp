// SPDX-License-Identifier: MIT
// Whether this build's compiler and standard library can use the installed TBB: an exception
// thrown in a task must reach the thread that waits (it does not where TBB was built for
// another standard library than the program's, as Debian's is for libstdc++). Exits 0 if so.

#include <tbb/task_group.h>

#include <stdexcept>

int main() {
  tbb::task_group group;
  try {
    group.run_and_wait([] { throw std::runtime_error("from a task"); });
  } catch (const std::runtime_error&) {
    return 0;
  }
  return 1;
}
