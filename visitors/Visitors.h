// SPDX-License-Identifier: MIT
#pragma once

// The visitors of the demonstration's nodes, on Loki's acyclic visitor: a node's Accept
// calls the Visit overload of the node's own class, when the visitor has one.

#include <loki/Visitor.h>

#include "nodes/Nodes.h"

// Visits every node class; the two derived classes fall back to the handling of CNodeBase.
class CVisitorBase : public Loki::BaseVisitor,
                     public Loki::Visitor<CNodeBase, void>,
                     public Loki::Visitor<CNodeDerived1, void>,
                     public Loki::Visitor<CNodeDerived2, void> {
 public:
  void Visit(CNodeBase& node) override;
  void Visit(CNodeDerived1& node) override;
  void Visit(CNodeDerived2& node) override;
};

// Writes a line per visit; CNodeDerived2 nodes get the base line.
class CVisitorDerived1 : public CVisitorBase {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override;
  void Visit(CNodeDerived1& node) override;
};

// Writes a line per visit, one text per node class.
class CVisitorDerived2 : public CVisitorBase {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override;
  void Visit(CNodeDerived1& node) override;
  void Visit(CNodeDerived2& node) override;
};
