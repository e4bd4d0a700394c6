// SPDX-License-Identifier: MIT
#include "nodes/NodeDerived2.h"

// Makes visiting, naming and cloning through a CNodeBase pointer act on the CNodeDerived2 behind
// it.
CNodeDerived2::~CNodeDerived2() = default;

void CNodeDerived2::Accept(Loki::BaseVisitor& guest) { AcceptImpl(*this, guest); }

std::string CNodeDerived2::GetName() const { return "CNodeDerived2"; }

CNodeBase* CNodeDerived2::Clone() const { return new CNodeDerived2(*this); }
