// SPDX-License-Identifier: MIT
#pragma once

// Node classes whose nodes say what kind they are, for the tests of kind tests and typed
// walks: CNode<true>'s classes declare classof, CNode<false>'s are the same classes without
// it, matched by dynamic_cast. Written "n0(l1 g2(a3 b4))" in TestTree's notation: a CNode 0
// with children CLeaf 1 and CGroup 2, whose children are a CGroupA and a CGroupB.

#include <cassert>
#include <memory>
#include <string>
#include <string_view>

#include "tree/GenericTree.h"
#include "tree/tests/Notation.h"

namespace KindTree {

// CGroup's kind and its subclasses' lie together, in [kGroup, kGroupEnd): a range.
enum class EKind : unsigned char { kNode, kLeaf, kGroup, kGroupA, kGroupB, kGroupEnd };

template <bool kClassof>
class CNode : public Types::CGenericTree<CNode<kClassof>> {
 public:
  explicit CNode(int label = 0) : CNode(EKind::kNode, label) {}
  CNode(const CNode&) = default;
  CNode& operator=(const CNode&) = delete;
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  virtual std::string GetName() const { return "node"; }
  EKind Kind() const { return m_kind; }

  int m_label;

 protected:
  CNode(EKind kind, int label) : m_label(label), m_kind(kind) {}

 private:
  EKind m_kind;
};

// A leaf class: one kind.
template <bool kClassof>
class CLeaf : public CNode<kClassof> {
 public:
  explicit CLeaf(int label = 0) : CNode<kClassof>(EKind::kLeaf, label) {}
  CNode<kClassof>* Clone() const override { return new CLeaf(*this); }
  std::string GetName() const override { return "leaf"; }
  static bool classof(const CNode<kClassof>* node)
    requires kClassof
  {
    return node->Kind() == EKind::kLeaf;
  }
};

// A class with subclasses: a range of kinds.
template <bool kClassof>
class CGroup : public CNode<kClassof> {
 public:
  explicit CGroup(int label = 0) : CGroup(EKind::kGroup, label) {}
  CNode<kClassof>* Clone() const override { return new CGroup(*this); }
  std::string GetName() const override { return "group"; }
  static bool classof(const CNode<kClassof>* node)
    requires kClassof
  {
    return EKind::kGroup <= node->Kind() && node->Kind() < EKind::kGroupEnd;
  }

 protected:
  CGroup(EKind kind, int label) : CNode<kClassof>(kind, label) {}
};

template <bool kClassof, EKind kKind>
class CSubgroup : public CGroup<kClassof> {
 public:
  explicit CSubgroup(int label = 0) : CGroup<kClassof>(kKind, label) {}
  CNode<kClassof>* Clone() const override { return new CSubgroup(*this); }
  std::string GetName() const override { return kKind == EKind::kGroupA ? "group a" : "group b"; }
  static bool classof(const CNode<kClassof>* node)
    requires kClassof
  {
    return node->Kind() == kKind;
  }
};

template <bool kClassof>
using CGroupA = CSubgroup<kClassof, EKind::kGroupA>;
template <bool kClassof>
using CGroupB = CSubgroup<kClassof, EKind::kGroupB>;

// The tree that `text` notes: n, l, g, a, b for CNode, CLeaf, CGroup, CGroupA, CGroupB.
template <bool kClassof>
std::unique_ptr<CNode<kClassof>> Parse(std::string_view text) {
  return TestTree::ParseWith(text, [](char kind, int label) -> std::unique_ptr<CNode<kClassof>> {
    switch (kind) {
      case 'l': return std::make_unique<CLeaf<kClassof>>(label);
      case 'g': return std::make_unique<CGroup<kClassof>>(label);
      case 'a': return std::make_unique<CGroupA<kClassof>>(label);
      case 'b': return std::make_unique<CGroupB<kClassof>>(label);
      default: assert(kind == 'n'); return std::make_unique<CNode<kClassof>>(label);
    }
  });
}

}  // namespace KindTree
