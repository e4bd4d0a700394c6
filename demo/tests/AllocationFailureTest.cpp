// Every allocation of an operation fails in turn, until the operation completes: each time
// the exception reaches the caller, nothing is leaked and what existed before is unchanged.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "demo/DemoTree.h"
#include "demo/tests/CountingNew.h"
#include "nodes/Nodes.h"

namespace {

// The tree with every node's identifier, class and parent link checked.
std::string Describe(const CNodeBase& node) {
  std::string text = std::to_string(node.m_id) + node.GetName();
  for (const CNodeBase* child : node) {
    text += child->GetParent() == &node ? "(" : "(wrong parent ";
    text += Describe(*child) + ")";
  }
  return text;
}

// Runs `operation` with its k-th allocation failing, k = 1, 2, ..., until it completes;
// `check` runs after every failure. Returns the number of allocations the operation makes.
template <class TOperation, class TCheck>
std::size_t FailEveryAllocation(TOperation operation, TCheck check) {
  for (std::size_t k = 1;; ++k) {
    const std::size_t live = CountingNew::Live();
    CountingNew::FailAt(k);
    try {
      operation();
      CountingNew::FailAt(0);
      return k - 1;
    } catch (const std::bad_alloc&) {
      CountingNew::FailAt(0);
    }
    EXPECT_EQ(CountingNew::Live(), live) << "leak after failing allocation " << k;
    check(k);
  }
}

std::unique_ptr<CNodeBase> ThreeLevelTree() {
  auto head = std::make_unique<CNodeBase>();
  auto* a = new CNodeDerived1;
  head->AddChild(a);
  a->AddChild(new CNodeDerived2);
  a->AddChild(new CNodeBase);
  auto* b = new CNodeDerived2;
  head->AddChild(b);
  b->AddChild(new CNodeDerived1);
  return head;
}

}  // namespace

TEST(AllocationFailure, CloneLeavesNothingBehindAndTheSourceUnchanged) {
  const auto tree = ThreeLevelTree();
  const std::string before = Describe(*tree);
  std::unique_ptr<CNodeBase> copy;
  const std::size_t allocations = FailEveryAllocation(
      [&] { copy.reset(tree->Clone()); },
      [&](std::size_t k) { EXPECT_EQ(Describe(*tree), before) << "after failing allocation " << k; });
  EXPECT_EQ(allocations, 11u) << "six nodes and five list elements";
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetChildCount(), 2u);
}

TEST(AllocationFailure, AddChildLeavesTheListAndTheChildAsTheyWere) {
  const auto parent = ThreeLevelTree();
  const std::string before = Describe(*parent);
  auto child = std::make_unique<CNodeDerived1>();
  FailEveryAllocation([&] { parent->AddChild(child.get()); },
                      [&](std::size_t) {
                        EXPECT_EQ(Describe(*parent), before);
                        EXPECT_EQ(child->GetParent(), nullptr);
                      });
  CNodeBase* added = child.release();  // owned by the parent now
  EXPECT_EQ(added->GetParent(), parent.get());

  auto owned = std::make_unique<CNodeDerived2>();
  CNodeBase* raw = owned.get();
  const std::string withFirst = Describe(*parent);
  FailEveryAllocation([&] { parent->AddChild(std::move(owned)); },
                      [&](std::size_t) {
                        EXPECT_EQ(Describe(*parent), withFirst);
                        ASSERT_EQ(owned.get(), raw) << "the caller still owns the child";
                      });
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(raw->GetParent(), parent.get());
}

TEST(AllocationFailure, InsertChildAndEmplaceChildChangeNothingWhenTheyFail) {
  const auto parent = ThreeLevelTree();
  const std::string before = Describe(*parent);
  auto raw = std::make_unique<CNodeDerived1>();
  FailEveryAllocation([&] { parent->InsertChild(parent->begin(), raw.get()); },
                      [&](std::size_t) {
                        EXPECT_EQ(Describe(*parent), before);
                        EXPECT_EQ(raw->GetParent(), nullptr);
                      });
  EXPECT_EQ(*parent->begin(), raw.release());  // owned by the parent now

  auto owned = std::make_unique<CNodeDerived2>();
  CNodeBase* inserted = owned.get();
  const std::string withFirst = Describe(*parent);
  FailEveryAllocation([&] { parent->InsertChild(std::next(parent->begin()), std::move(owned)); },
                      [&](std::size_t) {
                        EXPECT_EQ(Describe(*parent), withFirst);
                        ASSERT_EQ(owned.get(), inserted) << "the caller still owns the child";
                      });
  EXPECT_EQ(*std::next(parent->begin()), inserted);

  const std::string withBoth = Describe(*parent);
  CNodeBase* emplaced = nullptr;
  const std::size_t allocations = FailEveryAllocation(
      [&] { emplaced = &parent->EmplaceChild<CNodeDerived1>(); },
      [&](std::size_t) { EXPECT_EQ(Describe(*parent), withBoth); });
  EXPECT_EQ(allocations, 2u) << "the node and its list element";
  EXPECT_EQ(parent->GetLastChild(), emplaced);
}

TEST(AllocationFailure, BuildingTheDemoTreeLeaksNothing) {
  CDemoTree tree;
  const std::size_t allocations = FailEveryAllocation([&] { tree = BuildDemoTree(); }, [](std::size_t) {});
  EXPECT_EQ(allocations, 19u) << "ten nodes and nine list elements";
  ASSERT_NE(tree.m_head, nullptr);
  EXPECT_EQ(std::distance(tree.m_head->deep_begin(), tree.m_head->deep_end()), 10);
}
