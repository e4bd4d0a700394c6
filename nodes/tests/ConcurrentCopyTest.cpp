// SPDX-License-Identifier: MIT
// Copies made on two threads at once: of two different trees, and of one const tree that
// both share. Run under ThreadSanitizer by the tsan preset.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"
#include "tree/CloneUnique.h"
#if GENERICTREE_PMR
#include "tree/Resource.h"
#endif

namespace {

// A tree of `size` nodes of the three classes, node i under node (i - 1) / 3.
std::unique_ptr<CNodeBase> MakeTree(std::size_t size) {
  std::vector<CNodeBase*> nodes;
  auto root = std::make_unique<CNodeBase>();
  nodes.push_back(root.get());
  for (std::size_t i = 1; i < size; ++i) {
    CNodeBase* node = i % 3 == 0 ? new CNodeBase : i % 3 == 1 ? static_cast<CNodeBase*>(new CNodeDerived1) : new CNodeDerived2;
    nodes[(i - 1) / 3]->AddChild(node);
    nodes.push_back(node);
  }
  return root;
}

// The classes and child counts in pre-order.
std::string Shape(const CNodeBase& root) {
  std::string shape;
  for (const CNodeBase* node : root.subtree()) {
    shape += node->GetName() + std::to_string(node->GetChildCount()) + " ";
  }
  return shape;
}

}  // namespace

TEST(ConcurrentCopy, TwoThreadsCopyingAtOnceMakeExactCopiesWithUniqueIdentifiers) {
  constexpr int kCopies = 20;
  const std::unique_ptr<const CNodeBase> first = MakeTree(500);
  const std::unique_ptr<const CNodeBase> second = MakeTree(700);
  const std::unique_ptr<const CNodeBase> shared = MakeTree(300);
  std::vector<std::unique_ptr<CNodeBase>> firstCopies, secondCopies, sharedCopies[2];
  auto copyBoth = [&](const CNodeBase& own, std::vector<std::unique_ptr<CNodeBase>>& ownCopies,
                  std::vector<std::unique_ptr<CNodeBase>>& sharedOut) {
    for (int i = 0; i < kCopies; ++i) {
      ownCopies.emplace_back(own.Clone());
      sharedOut.emplace_back(shared->Clone());
    }
  };
  std::thread a(copyBoth, std::cref(*first), std::ref(firstCopies), std::ref(sharedCopies[0]));
  std::thread b(copyBoth, std::cref(*second), std::ref(secondCopies), std::ref(sharedCopies[1]));
  a.join();
  b.join();

  std::set<std::uint32_t> ids;
  std::size_t nodes = 0;
  auto check = [&](const CNodeBase& source, const std::vector<std::unique_ptr<CNodeBase>>& copies) {
    for (const auto& copy : copies) {
      EXPECT_EQ(Shape(*copy), Shape(source));
      for (const CNodeBase* node : std::as_const(*copy).subtree()) {
        ids.insert(node->m_id);
        ++nodes;
      }
    }
  };
  check(*first, firstCopies);
  check(*second, secondCopies);
  check(*shared, sharedCopies[0]);
  check(*shared, sharedCopies[1]);
  EXPECT_EQ(ids.size(), nodes) << "no identifier given twice";
}

#if GENERICTREE_PMR
// Two threads, each building, editing, copying and destroying trees in a memory resource of
// its own:
// the records of where a node's storage comes from are each thread's own.
TEST(ConcurrentCopy, TwoThreadsBuildCopyAndDestroyTreesInTwoResourcesAtOnce) {
  constexpr int kRounds = 20;
  constexpr std::size_t kNodes = 2'000;
  std::pmr::unsynchronized_pool_resource pools[2];
  std::string shapes[2];
  const auto work = [&](int which) {
    for (int round = 0; round < kRounds; ++round) {
      auto root = Types::MakeNode<CNodeBase>(pools[which]);
      std::vector<CNodeBase*> nodes{root.get()};
      for (std::size_t i = 1; i < kNodes; ++i) {
        CNodeBase& parent = *nodes[(i - 1) / 3];
        nodes.push_back(i % 2 == 0 ? static_cast<CNodeBase*>(&parent.EmplaceChild<CNodeDerived1>())
                                   : &parent.EmplaceChild<CNodeDerived2>());
      }
      nodes[1]->ClearChildren();
      const auto copy = Types::CloneUnique(*root);
      shapes[which] = Shape(*copy);
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(shapes[0], shapes[1]);
  EXPECT_FALSE(shapes[0].empty());
}
#endif
