// SPDX-License-Identifier: MIT
// The parallel passes in a program built without exceptions (-fno-exceptions): tree/Parallel.h
// compiles there, and the passes run. Without GoogleTest, which is built with exceptions;
// exits 0 when every check holds.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "tree/Parallel.h"

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#error "this test is built with -fno-exceptions"
#endif

namespace {

struct CNode : Types::CGenericTree<CNode> {
  CNode() = default;
  CNode(const CNode&) = default;
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  std::size_t m_size = 0;
  std::size_t m_depth = 0;
};

}  // namespace

int main() {
  CNode root;
  std::vector<CNode*> nodes{&root};
  for (std::size_t i = 1; i < 50000; ++i) {
    nodes.push_back(&nodes[(i - 1) / 3]->EmplaceChild());
  }
  std::atomic<std::size_t> calls{0};
  Types::ParallelForEach(root, [&](CNode&) { ++calls; });
  Types::ParallelTopDown(root, [](CNode& node) { node.m_depth = node.IsRoot() ? 0 : node.GetParent()->m_depth + 1; });
  Types::ParallelBottomUp(root, [](CNode& node) {
    node.m_size = 1;
    for (const CNode* child : node.children()) {
      node.m_size += child->m_size;
    }
  });
  int failures = calls.load() == nodes.size() ? 0 : 1;
  for (const CNode* node : nodes) {
    failures += node->m_size == node->GetSubtreeSize() && node->m_depth == node->GetDepth() ? 0 : 1;
  }
  if (failures != 0) {
    std::printf("%d checks failed\n", failures);
  }
  return failures == 0 ? 0 : 1;
}
