// SPDX-License-Identifier: MIT
// The bounds the README states for GetChild(k), GetIndex() and the breadth-first walk, as counts of the
// links they read: a node class of its own, whose link reads the test counts by specialising
// the link algorithms' readers for it. Counts, not timings, so that they hold on any machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "tree/GenericTree.h"

namespace {

struct CCounted;

// The sibling and first-child links read through CTreeAlgorithms, by the walks' steps.
std::size_t g_siblingReads = 0;
std::size_t g_firstChildReads = 0;

}  // namespace

// The readers of one link, in both forms: declared before any use of them for CCounted, so
// that every use takes these, and defined, counting into `counter`, once CCounted is complete.
#define COUNTED_READER(reader, node_type) \
  template <>                             \
  template <>                             \
  node_type* CTreeAlgorithms<CCounted>::reader<node_type>(node_type & node) noexcept
#define COUNTED_READERS(reader, link, counter)                                                              \
  COUNTED_READER(reader, CCounted) { return ++(counter), NodeOf<CCounted>(Links(node).link); }             \
  COUNTED_READER(reader, const CCounted) { return ++(counter), NodeOf<const CCounted>(Links(node).link); }

namespace Types::Detail {
COUNTED_READER(NextSibling, CCounted);
COUNTED_READER(NextSibling, const CCounted);
COUNTED_READER(PrevSibling, CCounted);
COUNTED_READER(PrevSibling, const CCounted);
COUNTED_READER(FirstChild, CCounted);
COUNTED_READER(FirstChild, const CCounted);
}  // namespace Types::Detail

namespace {

struct CCounted : Types::CGenericTree<CCounted> {
  CCounted() = default;
  CCounted(const CCounted&) = default;
  virtual ~CCounted() = default;
  CCounted* Clone() const override { return new CCounted(*this); }
};

}  // namespace

namespace Types::Detail {
COUNTED_READERS(NextSibling, m_nextSibling, g_siblingReads)
COUNTED_READERS(PrevSibling, m_prevSibling, g_siblingReads)
COUNTED_READERS(FirstChild, m_firstChild, g_firstChildReads)
}  // namespace Types::Detail

namespace {

// A node with kChildren children, and the indices at which the tests look: both ends, both
// sides of the middle, and between.
constexpr std::size_t kChildren = 20000;
constexpr std::size_t kIndices[] = {0, 1, 5000, kChildren / 2 - 1, kChildren / 2, 15000, kChildren - 2, kChildren - 1};
struct CWideNode {
  CWideNode() {
    for (CCounted*& child : children) {
      child = &parent.EmplaceChild();
    }
  }
  CCounted parent;
  CCounted* children[kChildren];
};

}  // namespace

// GetChild(k) walks from the nearer end: min(k, n - 1 - k) sibling links for n children.
TEST(StepCount, GetChildWalksFromTheNearerEnd) {
  CWideNode wide;
  for (const std::size_t k : kIndices) {
    SCOPED_TRACE(k);
    g_siblingReads = 0;
    EXPECT_EQ(wide.parent.GetChild(k), wide.children[k]);
    EXPECT_EQ(std::as_const(wide.parent).GetChild(k), wide.children[k]);
    EXPECT_EQ(g_siblingReads, 2 * std::min(k, kChildren - 1 - k));
  }
  g_siblingReads = 0;
  EXPECT_EQ(wide.parent.GetChild(kChildren), nullptr);
  EXPECT_EQ(g_siblingReads, 0u) << "past the last child: none";
}

// GetIndex() steps towards both ends of the list at once: about twice min(k, n - 1 - k)
// sibling links for the child at index k of n, wherever it stands.
TEST(StepCount, GetIndexStepsTowardsTheNearerEnd) {
  const CWideNode wide;
  for (const std::size_t k : kIndices) {
    SCOPED_TRACE(k);
    g_siblingReads = 0;
    EXPECT_EQ(wide.children[k]->GetIndex(), k);
    EXPECT_LE(g_siblingReads, 2 * std::min(k, kChildren - 1 - k) + 2);
  }
  g_siblingReads = 0;
  EXPECT_EQ(wide.parent.GetIndex(), 0u);
  EXPECT_EQ(g_siblingReads, 0u) << "a root: none";
}

// A breadth-first walk reads each node's sibling link once and each queued node's first
// child once: linear, however wide a level is.
TEST(StepCount, ABreadthFirstWalkOverAWideLevelIsLinear) {
  constexpr std::size_t kWidth = 100000;
  CCounted root;
  for (std::size_t i = 0; i < kWidth; ++i) {
    root.EmplaceChild().EmplaceChild();  // a level of kWidth nodes, each with a child
  }
  const std::size_t nodes = 2 * kWidth + 1;
  g_siblingReads = g_firstChildReads = 0;
  std::size_t walked = 0;
  for (const CCounted* node : std::as_const(root).breadth_first()) {
    walked += node != nullptr ? 1 : 0;
  }
  EXPECT_EQ(walked, nodes);
  EXPECT_GE(g_siblingReads, 2 * kWidth) << "the count sees the walk's reads";
  EXPECT_LE(g_siblingReads, nodes);
  EXPECT_LE(g_firstChildReads, kWidth + 1) << "one for each node with children";
}
