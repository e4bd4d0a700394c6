// SPDX-License-Identifier: MIT
#pragma once

// Nodes that say what kind they are, for the typed walks: four classes (the node class, a
// leaf class, a group class and a subclass of it), the kind kept in the node class as an AST
// keeps it. With kClassof the classes declare classof (a kind, or the group's range of two),
// without it the same classes are matched by dynamic_cast; the layout is the same, 56 bytes
// as a CBenchNode: the kind and a 16-bit payload fill the 4 bytes after the links. In an
// unnamed namespace, as BenchNodes.h's classes are.

#include <cstddef>
#include <cstdint>

#include "tree/GenericTree.h"

namespace {

enum class EBenchKind : std::uint16_t { kNode, kLeaf, kGroup, kSubgroup };

template <bool kClassof>
class CKindNode : public Types::CGenericTree<CKindNode<kClassof>> {
 public:
  CKindNode(EBenchKind kind, std::size_t index) noexcept : m_kind(kind), m_payload(static_cast<std::uint16_t>(index)) {}
  CKindNode(const CKindNode&) = default;
  CKindNode& operator=(const CKindNode&) = delete;
  virtual ~CKindNode() = default;
  CKindNode* Clone() const override { return new CKindNode(*this); }

  const EBenchKind m_kind;
  std::uint16_t m_payload;
};

template <bool kClassof>
class CKindLeaf : public CKindNode<kClassof> {
 public:
  explicit CKindLeaf(std::size_t index) noexcept : CKindNode<kClassof>(EBenchKind::kLeaf, index) {}
  CKindNode<kClassof>* Clone() const override { return new CKindLeaf(*this); }
  static bool classof(const CKindNode<kClassof>* node)
    requires kClassof
  {
    return node->m_kind == EBenchKind::kLeaf;
  }
};

template <bool kClassof>
class CKindGroup : public CKindNode<kClassof> {
 public:
  explicit CKindGroup(std::size_t index, EBenchKind kind = EBenchKind::kGroup) noexcept
      : CKindNode<kClassof>(kind, index) {}
  CKindNode<kClassof>* Clone() const override { return new CKindGroup(*this); }
  static bool classof(const CKindNode<kClassof>* node)
    requires kClassof
  {
    return EBenchKind::kGroup <= node->m_kind && node->m_kind <= EBenchKind::kSubgroup;
  }
};

template <bool kClassof>
class CKindSubgroup : public CKindGroup<kClassof> {
 public:
  explicit CKindSubgroup(std::size_t index) noexcept : CKindGroup<kClassof>(index, EBenchKind::kSubgroup) {}
  CKindNode<kClassof>* Clone() const override { return new CKindSubgroup(*this); }
  static bool classof(const CKindNode<kClassof>* node)
    requires kClassof
  {
    return node->m_kind == EBenchKind::kSubgroup;
  }
};

template <bool kClassof>
[[maybe_unused]] std::uint64_t Payload(const CKindNode<kClassof>& node) {
  return node.m_payload;
}

// Node i of each class in turn, or (kShuffled) of a class that a hash of i picks, the same
// in every run: a walk of it cannot predict the next class.
template <bool kClassof, bool kShuffled>
[[maybe_unused]] CKindNode<kClassof>* MakeKindNode(std::size_t index) {
  std::uint64_t pick = index;
  if constexpr (kShuffled) {  // splitmix64's finaliser
    pick = (pick ^ (pick >> 30)) * 0xbf58476d1ce4e5b9ULL;
    pick = (pick ^ (pick >> 27)) * 0x94d049bb133111ebULL;
    pick ^= pick >> 31;
  }
  switch (pick % 4) {
    case 1: return new CKindLeaf<kClassof>(index);
    case 2: return new CKindGroup<kClassof>(index);
    case 3: return new CKindSubgroup<kClassof>(index);
    default: return new CKindNode<kClassof>(EBenchKind::kNode, index);
  }
}

// The floor of the typed walk by classof: a plain pre-order walk that tests the kind field by
// hand, as code without typed walks does, and adds up the groups' payloads.
template <bool kClassof>
std::uint64_t SumGroupsByKind(CKindNode<kClassof>& root) {
  std::uint64_t sum = 0;
  for (const CKindNode<kClassof>* node : root.subtree()) {
    if (EBenchKind::kGroup <= node->m_kind && node->m_kind <= EBenchKind::kSubgroup) {
      sum += Payload(*static_cast<const CKindGroup<kClassof>*>(node));
    }
  }
  return sum;
}

}  // namespace
