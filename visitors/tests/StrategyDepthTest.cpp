// SPDX-License-Identifier: MIT
// The strategies on trees far deeper than a recursion could go, on a 256 KiB stack, and
// visitors that change the tree below the node they visit.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"
#include "tree/tests/SmallStack.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"
#include "visitors/tests/Recorder.h"

namespace {

template <template <class, class> class TStrategy>
std::vector<const CNodeBase*> VisitOnSmallStack(CNodeBase& root) {
  CRecorder<TStrategy> recorder;
  TestTree::RunOnSmallStack([&] { recorder.Traverse(&root); });
  return recorder.m_visited;
}

constexpr int kNodes = 1'000'000;

}  // namespace

TEST(StrategyDepth, AChainIsVisitedInConstantStack) {
  auto root = std::make_unique<CNodeBase>();
  std::vector<const CNodeBase*> chain{root.get()};
  for (CNodeBase* last = root.get(); chain.size() < kNodes;) {
    CNodeBase* next = chain.size() % 2 != 0 ? static_cast<CNodeBase*>(new CNodeDerived1) : new CNodeDerived2;
    last->AddChild(next);
    chain.push_back(next);
    last = next;
  }
  const std::vector<const CNodeBase*> upwards(chain.rbegin(), chain.rend());
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorTopToBottom>(*root), chain);
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorBottomToTop>(*root), upwards);
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorLeftToRight>(*root), upwards);
  TestTree::RunOnSmallStack([&] { root.reset(); });
}

// A spine s0 .. s(m-1) where each s(i) has the children s(i+1), then its leaf l(i).
TEST(StrategyDepth, ACombIsVisitedInConstantStack) {
  constexpr int kSpine = kNodes / 2;
  auto root = std::make_unique<CNodeBase>();
  std::vector<const CNodeBase*> spine{root.get()}, leaves;
  for (CNodeBase* last = root.get();;) {
    CNodeBase* next = nullptr;
    if (spine.size() < kSpine) {
      next = new CNodeDerived1;
      last->AddChild(next);
      spine.push_back(next);
    }
    auto* leaf = new CNodeDerived2;
    last->AddChild(leaf);
    leaves.push_back(leaf);
    if (next == nullptr) {
      break;
    }
    last = next;
  }
  std::vector<const CNodeBase*> pre(spine), post, in;
  pre.insert(pre.end(), leaves.rbegin(), leaves.rend());
  for (int i = kSpine - 1; i >= 0; --i) {
    post.insert(post.end(), {leaves[i], spine[i]});
    in.insert(in.end(), {spine[i], leaves[i]});
  }
  std::swap(in[0], in[1]);  // the last spine node's leaf is its first child: l(m-1), then s(m-1)
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorTopToBottom>(*root), pre);
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorBottomToTop>(*root), post);
  EXPECT_EQ(VisitOnSmallStack<Types::CVisitorLeftToRight>(*root), in);
  TestTree::RunOnSmallStack([&] { root.reset(); });
}

namespace {

// Appends two children to the node with `target` as its index when it visits it.
template <template <class, class> class TStrategy>
class CAppender : public CVisitorBase, public TStrategy<CAppender<TStrategy>, CNodeBase> {
 public:
  CAppender(std::uint32_t firstId, int target) : m_firstId(firstId), m_target(target) {}
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override {
    const int index = static_cast<int>(node.m_id - m_firstId);
    m_visited.push_back(index);
    if (index == m_target) {
      node.AddChild(new CNodeBase);
      node.AddChild(new CNodeBase);
    }
  }
  std::uint32_t m_firstId;
  int m_target;
  std::vector<int> m_visited;
};

// 0(1(2) 3), numbered by construction; the children appended get the next numbers.
template <template <class, class> class TStrategy>
std::vector<int> VisitAppendingTo(int target) {
  auto root = std::make_unique<CNodeBase>();
  auto* one = new CNodeBase;
  root->AddChild(one);
  one->AddChild(new CNodeBase);
  root->AddChild(new CNodeBase);
  CAppender<TStrategy> visitor(root->m_id, target);
  visitor.Traverse(root.get());
  return visitor.m_visited;
}

}  // namespace

// The walks read the visited node's links after the visit: top to bottom then enters the
// children just appended, left to right goes on with the children after the first, and
// bottom to top has finished the node's subtree already.
TEST(TraversalStrategies, AVisitorMayAppendChildrenToTheNodeItVisits) {
  EXPECT_EQ(VisitAppendingTo<Types::CVisitorTopToBottom>(1), (std::vector<int>{0, 1, 2, 4, 5, 3}));
  EXPECT_EQ(VisitAppendingTo<Types::CVisitorBottomToTop>(1), (std::vector<int>{2, 1, 3, 0}));
  EXPECT_EQ(VisitAppendingTo<Types::CVisitorLeftToRight>(1), (std::vector<int>{2, 1, 4, 5, 0, 3}));
  // A leaf gains children: left to right has passed the first one already.
  EXPECT_EQ(VisitAppendingTo<Types::CVisitorTopToBottom>(3), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(VisitAppendingTo<Types::CVisitorLeftToRight>(3), (std::vector<int>{2, 1, 0, 3, 5}));
}
