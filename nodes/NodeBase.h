// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include <loki/Visitor.h>

#include "nodes/IdentifierCounter.h"
#include "tree/GenericTree.h"

// The node class of the demonstration tree: every node pointer in the tree is a CNodeBase*.
// Each node takes its identifier from one process-wide counter when it is constructed,
// default or copy, so identifiers are unique for the whole run and never reused; any thread
// may construct nodes. A construction throws std::overflow_error once all 2^32 are taken.
class CNodeBase : public Loki::BaseVisitable<void, Loki::DefaultCatchAll>,
                  public Types::CGenericTree<CNodeBase> {
 public:
  CNodeBase();
  // Clones the source's children first (Types::CGenericTree), then takes the identifier,
  // so the identifiers of a cloned subtree follow the post-order of the source.
  CNodeBase(const CNodeBase& other);
  CNodeBase& operator=(const CNodeBase&) = delete;
  ~CNodeBase() override;

  void Accept(Loki::BaseVisitor& guest) override;
  virtual std::string GetName() const;
  CNodeBase* Clone() const override;

  const std::uint32_t m_id;

 private:
  static CIdentifierCounter s_nextId;
};
