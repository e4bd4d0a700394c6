// SPDX-License-Identifier: MIT
#include "nodes/NodeBase.h"

// Defines how a node is constructed, cloned and visited; constinit has the shared counter ready
// before any dynamic initialisation, so even a node with static storage can take its identifier.
constinit CIdentifierCounter CNodeBase::s_nextId{0};

CNodeBase::CNodeBase() : m_id(s_nextId.Next()) {}

CNodeBase::CNodeBase(const CNodeBase& other)
    : Loki::BaseVisitable<void, Loki::DefaultCatchAll>(other),
      Types::CGenericTree<CNodeBase>(other),
      m_id(s_nextId.Next()) {}

CNodeBase::~CNodeBase() = default;

void CNodeBase::Accept(Loki::BaseVisitor& guest) { AcceptImpl(*this, guest); }

std::string CNodeBase::GetName() const { return "CNodeBase"; }

CNodeBase* CNodeBase::Clone() const { return new CNodeBase(*this); }
