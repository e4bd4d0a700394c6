// SPDX-License-Identifier: MIT
// A parallel pass over an object that is no tree's node.
#include "tree/Parallel.h"

struct CNotANode {
  virtual ~CNotANode() = default;
};

int main() {
  CNotANode object;
  Types::ParallelForEach(object, [](CNotANode&) {});
}
