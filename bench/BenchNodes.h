// SPDX-License-Identifier: MIT
#pragma once

// The library's nodes for the comparison with the pointer tree: the same make as its node
// (a virtual destructor and Clone(), an int payload), in three classes as the demo's are, so
// that what is timed is the library alone, without the demo's identifier counter and Loki
// base. They live in an unnamed namespace: a file built in hardened mode
// (HardenedOperations.cpp) gets classes of its own, and the two builds of the library's
// templates never meet.

#include <cstddef>
#include <cstdint>

#include "tree/GenericTree.h"

namespace {

class CBenchNode : public Types::CGenericTree<CBenchNode> {
 public:
  explicit CBenchNode(int payload) noexcept : m_payload(payload) {}
  CBenchNode(const CBenchNode& other) = default;  // the subtree first, then the payload
  CBenchNode& operator=(const CBenchNode&) = delete;
  virtual ~CBenchNode() = default;
  CBenchNode* Clone() const override { return new CBenchNode(*this); }
  // The node alone, for the recursive copy that Clone() is weighed against.
  virtual CBenchNode* CloneAlone() const { return new CBenchNode(m_payload); }
  int m_payload;
};

class CBenchNode1 : public CBenchNode {
 public:
  using CBenchNode::CBenchNode;
  CBenchNode* Clone() const override { return new CBenchNode1(*this); }
  CBenchNode* CloneAlone() const override { return new CBenchNode1(m_payload); }
};

class CBenchNode2 : public CBenchNode {
 public:
  using CBenchNode::CBenchNode;
  CBenchNode* Clone() const override { return new CBenchNode2(*this); }
  CBenchNode* CloneAlone() const override { return new CBenchNode2(m_payload); }
};

[[maybe_unused]] std::uint64_t Payload(const CBenchNode& node) { return static_cast<std::uint64_t>(node.m_payload); }

// Every third node is a CBenchNode1, every third a CBenchNode2.
[[maybe_unused]] CBenchNode* MakeBenchNode(std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return new CBenchNode1(payload);
    case 2: return new CBenchNode2(payload);
    default: return new CBenchNode(payload);
  }
}

}  // namespace
