// SPDX-License-Identifier: MIT
#include "visitors/Visitors.h"

#include <iostream>
#include <string_view>

namespace {

// Prints a text and the node's m_id for a visit; the base visitor prints nothing and only forwards
// derived nodes to its CNodeBase overload.
void WriteVisit(std::string_view text, const CNodeBase& node) {
  std::cout << text << node.m_id << std::endl;
}

}  // namespace

void CVisitorBase::Visit(CNodeBase&) {}
// The cast selects the CNodeBase overload; without it this would call itself endlessly. That call
// is virtual, so a subclass's override runs.
void CVisitorBase::Visit(CNodeDerived1& node) { Visit(static_cast<CNodeBase&>(node)); }
void CVisitorBase::Visit(CNodeDerived2& node) { Visit(static_cast<CNodeBase&>(node)); }

// Also receives CNodeDerived2 nodes, through the inherited forwarding overload.
void CVisitorDerived1::Visit(CNodeBase& node) { WriteVisit("Visiting base ", node); }
void CVisitorDerived1::Visit(CNodeDerived1& node) { WriteVisit("Visiting derived1 ", node); }

void CVisitorDerived2::Visit(CNodeBase& node) { WriteVisit("Visiting base ", node); }
void CVisitorDerived2::Visit(CNodeDerived1& node) { WriteVisit("Visiting derived1 ", node); }
// Replaces the inherited forwarding, so these nodes don't reach the base text.
void CVisitorDerived2::Visit(CNodeDerived2& node) { WriteVisit("Visiting derived2 ", node); }
