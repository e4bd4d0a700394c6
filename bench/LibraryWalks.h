#pragma once

// The library's walks, as the benchmarks time them. Iterator walks add up the identifiers,
// so that they read every node they yield, as the pointer tree's walks read the payloads.

#include <cstdint>

#include "bench/CountingVisitor.h"
#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"

template <class TRange>
std::uint64_t SumIds(TRange&& range) {
  std::uint64_t sum = 0;
  for (const CNodeBase* node : range) {
    sum += node->m_id;
  }
  return sum;
}

inline std::uint64_t SumPreorder(CNodeBase& root) { return SumIds(root.subtree()); }

inline std::uint64_t SumTypedDeep(CNodeBase& root) { return SumIds(root.typed_subtree<CNodeDerived1>()); }

template <template <class, class> class TStrategy>
std::uint64_t CountVisits(CNodeBase& root) {
  CCountingVisitor<TStrategy> visitor;
  visitor.Traverse(&root);
  return visitor.m_count;
}

// The post-order range is on its way into the library; its benchmark turns on by itself
// once CNodeBase has it (see Operations.cpp).
template <class TNode>
concept HasPostorderRange = requires(TNode& node) { node.postorder_subtree(); };

template <class TNode>
  requires HasPostorderRange<TNode>
std::uint64_t SumPostorderRange(TNode& root) {
  return SumIds(root.postorder_subtree());
}
