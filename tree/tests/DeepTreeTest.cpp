#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "tree/GenericTree.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;

namespace {

constexpr int kChainLength = 1'000'000;

// A chain far deeper than any recursion over it could go on the default stack; every
// other node is a CNodeA.
std::unique_ptr<CNode> MakeChain(CNode*& middle) {
  auto root = std::make_unique<CNode>(0);
  CNode* last = root.get();
  for (int label = 1; label < kChainLength; ++label) {
    CNode* next = label % 2 != 0 ? new CNodeA(label) : new CNode(label);
    last->AddChild(next);
    last = next;
    if (label == kChainLength / 2) {
      middle = next;
    }
  }
  return root;
}

}  // namespace

TEST(DeepTree, MillionNodeChainIsWalkedAndDestroyedWithoutDeepRecursion) {
  const int live = CNode::s_live;
  CNode* middle = nullptr;
  auto chain = MakeChain(middle);
  ASSERT_EQ(CNode::s_live, live + kChainLength);

  EXPECT_EQ(std::distance(chain->deep_begin(), chain->deep_end()), kChainLength);
  const CNode& constChain = *chain;
  EXPECT_EQ(std::distance(constChain.typed_deep_begin<CNodeA>(), constChain.typed_deep_end<CNodeA>()),
            kChainLength / 2);
  // From the middle, deep_end() climbs the whole chain above to find there is nothing after.
  EXPECT_EQ(std::distance(middle->deep_begin(), middle->deep_end()), kChainLength / 2);
  EXPECT_EQ(middle->deep_end(), CNode::deep_iterator());

  chain.reset();
  EXPECT_EQ(CNode::s_live, live) << "every node destroyed exactly once";
}
