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
