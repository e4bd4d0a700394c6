// SPDX-License-Identifier: MIT
#pragma once

// Small node classes for the container's tests, and a one-line notation for trees:
// "n0(a1(a3 b4) b2)" is a CNode 0 with children CNodeA 1 (children 3 and 4) and CNodeB 2.

#include <cassert>
#include <cctype>
#include <cstddef>
#include <functional>
#include <new>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "tree/tests/Notation.h"

// The class's own operator new and delete pair up, but once both are inlined g++ sees
// ::operator new's pointer reach CNode::operator delete and reports a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace TestTree {

class CNode : public Types::CGenericTree<CNode> {
 public:
  explicit CNode(int label) : m_label(label) { ++s_live; }
  CNode(const CNode& other) : Types::CGenericTree<CNode>(other), m_label(other.m_label) {
    ++s_live;
  }
  CNode& operator=(const CNode&) = delete;
  virtual ~CNode() {
    --s_live;
    if (s_destroyed != nullptr) {
      s_destroyed->push_back(m_label);
    }
  }

  CNode* Clone() const override {
    CountClone();
    return new CNode(*this);
  }

  // Records where each node's storage is released, after its whole destruction.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* storage) {
    if (s_released != nullptr) {
      s_released->push_back(storage);
    }
    ::operator delete(storage);
  }

  int m_label;

  static inline int s_live = 0;                          // nodes alive now
  static inline int s_clonesLeft = -1;                   // Clone() throws at 0; negative: never
  static inline std::vector<int>* s_destroyed = nullptr;  // labels, in order of destruction
  static inline std::vector<const void*>* s_released = nullptr;  // storage, in order of release

 protected:
  static void CountClone() {
    if (s_clonesLeft == 0) {
      throw std::runtime_error("Clone() told to fail");
    }
    if (s_clonesLeft > 0) {
      --s_clonesLeft;
    }
  }
};

class CNodeA : public CNode {
 public:
  using CNode::CNode;
  CNode* Clone() const override {
    CountClone();
    return new CNodeA(*this);
  }
};

class CNodeB : public CNode {
 public:
  using CNode::CNode;
  CNode* Clone() const override {
    CountClone();
    return new CNodeB(*this);
  }
};

// A node whose destructor edits its tree (erases, moves or inserts a node): what a destroy
// must survive, or catch.
class CEditsWhenDestroyed : public CNode {
 public:
  CEditsWhenDestroyed(int label, std::function<void()> edit) : CNode(label), m_edit(std::move(edit)) {}
  ~CEditsWhenDestroyed() override { m_edit(); }

 private:
  std::function<void()> m_edit;
};

inline std::unique_ptr<CNode> Parse(std::string_view text) {
  return ParseWith(text, [](char kind, int label) -> std::unique_ptr<CNode> {
    switch (kind) {
      case 'a': return std::make_unique<CNodeA>(label);
      case 'b': return std::make_unique<CNodeB>(label);
      default: assert(kind == 'n'); return std::make_unique<CNode>(label);
    }
  });
}

// The labels of what a walk yields, in order.
template <class TIterator>
std::vector<int> Labels(TIterator first, TIterator last) {
  std::vector<int> labels;
  for (; first != last; ++first) {
    labels.push_back((*first)->m_label);
  }
  return labels;
}

// A node's label; -1 for none.
inline int LabelOf(const CNode* node) { return node == nullptr ? -1 : node->m_label; }

// The labels of what a range yields, in order.
template <class TRange>
std::vector<int> Labels(const TRange& range) {
  return Labels(range.begin(), range.end());
}

// The node with `label` in `root`'s subtree, found without the iterators under test.
inline CNode* Find(CNode& root, int label) {
  if (root.m_label == label) {
    return &root;
  }
  for (CNode* child : root) {
    if (CNode* found = Find(*child, label)) {
      return found;
    }
  }
  return nullptr;
}

// The tree in the notation above, with each node's class and label.
inline void Describe(const CNode& node, std::string& out) {
  out += dynamic_cast<const CNodeA*>(&node) ? 'a' : dynamic_cast<const CNodeB*>(&node) ? 'b' : 'n';
  out += std::to_string(node.m_label);
  const char* separator = "(";
  for (const CNode* child : node) {
    out += separator;
    Describe(*child, out);
    separator = " ";
  }
  if (node.GetChildCount() != 0) {
    out += ')';
  }
}

inline std::string Describe(const CNode& node) {
  std::string out;
  Describe(node, out);
  return out;
}

// The demonstration tree's shape and classes, with its identifiers as labels.
inline constexpr std::string_view kDemoShape = "n0(a1(a3 b4) b2(b5 a6 n7) a8 a9)";

}  // namespace TestTree
