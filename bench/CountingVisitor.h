// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"

// Counts the nodes it visits, every class through the base overload (after Loki's dispatch),
// in the order of TStrategy.
template <template <class, class> class TStrategy>
class CCountingVisitor : public CVisitorBase,
                         public TStrategy<CCountingVisitor<TStrategy>, CNodeBase> {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase&) override { ++m_count; }
  std::uint64_t m_count = 0;
};

template <template <class, class> class TStrategy>
std::uint64_t CountVisits(CNodeBase& root) {
  CCountingVisitor<TStrategy> visitor;
  visitor.Traverse(&root);
  return visitor.m_count;
}

// The top-to-bottom strategy's work without the strategy: the same visitor object handed to
// every node of the same pre-order walk, by a plain loop, so that the two differ only by the
// strategy's downcast of itself to its visitor at each node.
inline std::uint64_t CountAcceptLoop(CNodeBase& root) {
  CCountingVisitor<Types::CVisitorTopToBottom> visitor;
  for (CNodeBase* node : root.subtree()) {
    node->Accept(visitor);
  }
  return visitor.m_count;
}
