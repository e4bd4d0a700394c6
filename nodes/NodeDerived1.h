// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "nodes/NodeBase.h"

// A node that differs from CNodeBase only in its overrides; its defaulted copy constructor runs
// CNodeBase's, so a copy gets its own identifier.
class CNodeDerived1 : public CNodeBase {
 public:
  CNodeDerived1() = default;
  CNodeDerived1(const CNodeDerived1& other) = default;
  CNodeDerived1& operator=(const CNodeDerived1&) = delete;
  ~CNodeDerived1() override;

  void Accept(Loki::BaseVisitor& guest) override;
  std::string GetName() const override;
  CNodeBase* Clone() const override;
};
