// SPDX-License-Identifier: MIT
#include "nodes/NodeDerived1.h"

// Makes visiting, naming and cloning through a CNodeBase pointer act on the CNodeDerived1 behind
// it.
CNodeDerived1::~CNodeDerived1() = default;

void CNodeDerived1::Accept(Loki::BaseVisitor& guest) { AcceptImpl(*this, guest); }

std::string CNodeDerived1::GetName() const { return "CNodeDerived1"; }

CNodeBase* CNodeDerived1::Clone() const { return new CNodeDerived1(*this); }
