// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "nodes/NodeBase.h"

// Sibling of CNodeDerived1 with the same set of overrides; copying runs CNodeBase's copy
// constructor, which clones the children and takes a new identifier.
class CNodeDerived2 : public CNodeBase {
 public:
  CNodeDerived2() = default;
  CNodeDerived2(const CNodeDerived2& other) = default;
  CNodeDerived2& operator=(const CNodeDerived2&) = delete;
  ~CNodeDerived2() override;

  void Accept(Loki::BaseVisitor& guest) override;
  std::string GetName() const override;
  CNodeBase* Clone() const override;
};
