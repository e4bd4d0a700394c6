// The tree on libc++ as well as libstdc++: the child list's in-node allocator assumes how
// a std::list allocates its elements, so every operation that touches the lists runs here
// (insert, splice, sort, erase, clear, copy, destroy), without GoogleTest, which is built
// for libstdc++. Exits 0 when every check holds.

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "tree/GenericTree.h"

namespace {

struct CNode : Types::CGenericTree<CNode> {
  explicit CNode(int value) : m_value(value) {}
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  int m_value;
};

int failures = 0;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "libc++ smoke test: %s\n", what);
    ++failures;
  }
}

template <class TRange>
long Sum(const TRange& range) {
  long sum = 0;
  for (const CNode* node : range) {
    sum += node->m_value;
  }
  return sum;
}

}  // namespace

int main() {
  constexpr int kNodes = 200;
  constexpr long kSum = long{kNodes} * (kNodes - 1) / 2;
  CNode root(0);
  std::vector<CNode*> nodes{&root};
  for (int i = 1; i < kNodes; ++i) {
    CNode& parent = *nodes[static_cast<std::size_t>(i / 3)];
    nodes.push_back(i % 2 == 0 ? &parent.EmplaceChild(i) : *parent.InsertChild(parent.begin(), std::make_unique<CNode>(i)));
  }
  Check(Sum(root.subtree()) == kSum, "pre-order walk");
  Check(Sum(root.postorder_subtree()) == kSum && Sum(root.breadth_first()) == kSum, "post-order and level order");

  const std::unique_ptr<CNode> copy(root.Clone());
  Check(Sum(copy->subtree()) == kSum, "copy");

  CNode* first = root.GetFirstChild();
  first->MoveChild(first->end(), root.GetLastChild());
  root.SortChildren([](const CNode* a, const CNode* b) { return a->m_value > b->m_value; });
  Check(Sum(root.subtree()) == kSum, "move and sort keep every node");
  Check(root.GetFirstChild()->GetNextSibling() == nullptr || root.GetFirstChild()->m_value > root.GetFirstChild()->GetNextSibling()->m_value,
        "sorted");

  root.EraseChildrenIf([](const CNode* node) { return node->m_value % 2 == 0; });
  for (auto it = copy->begin(); it != copy->end();) {
    it = copy->EraseChild(it);
  }
  Check(copy->IsLeaf(), "erase while iterating");
  root.ClearChildren();
  Check(root.IsLeaf() && Sum(root.subtree()) == 0, "clear");
  return failures == 0 ? 0 : 1;
}
