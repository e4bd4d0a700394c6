// SPDX-License-Identifier: MIT
// A pass calls f from several threads at once, through a const reference: a mutable lambda,
// whose call changes its own state, cannot be one.
#include "tree/Parallel.h"

struct CNode : Types::CGenericTree<CNode> {
  CNode() = default;
  CNode(const CNode&) = default;
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
};

int main() {
  CNode root;
  int calls = 0;
  Types::ParallelTopDown(root, [calls](CNode&) mutable { ++calls; });
}
