// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "nodes/Nodes.h"
#include "visitors/Visitors.h"

// Records the nodes it visits, every class through the base overload, in TStrategy's order.
template <template <class, class> class TStrategy>
class CRecorder : public CVisitorBase, public TStrategy<CRecorder<TStrategy>, CNodeBase> {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override { m_visited.push_back(&node); }
  std::vector<const CNodeBase*> m_visited;
};
