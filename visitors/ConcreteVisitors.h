// SPDX-License-Identifier: MIT
#pragma once

// The demonstration's visitors: one visitor class combined with one walk order each.

#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"

class CVisitorDerived1TopToBottom
    : public CVisitorDerived1,
      public Types::CVisitorTopToBottom<CVisitorDerived1TopToBottom, CNodeBase> {};

class CVisitorDerived2BottomToTop
    : public CVisitorDerived2,
      public Types::CVisitorBottomToTop<CVisitorDerived2BottomToTop, CNodeBase> {};

class CVisitorDerived2LeftToRight
    : public CVisitorDerived2,
      public Types::CVisitorLeftToRight<CVisitorDerived2LeftToRight, CNodeBase> {};
