// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::IsA, DynCast and Cast: what class a node is, asked as the typed walks ask it. A
// class U that declares `static bool classof(const T* node)` (true for the nodes of U and of
// its subclasses) is tested by it, and the node then cast with a static_cast, which needs no
// run-time type information; a class without one is tested by dynamic_cast. Each takes a
// pointer to a node, mutable or const (T*, or a pointer to a class derived from T), and gives
// U* or const U* alike.

#include <type_traits>
#include <typeinfo>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/Kind.h"
#include "detail/NodeClass.h"

namespace Types {

namespace Detail {

// The compile-time checks of IsA, DynCast and Cast.
template <class U, class TNode>
consteval bool CheckKindOperands() {
  static_assert(IsNodeClass<TNode>, "IsA, DynCast and Cast take a pointer to a node: T, or a class derived from T");
  if constexpr (IsNodeClass<TNode>) {
    static_assert(std::is_base_of_v<NodeClassOf<TNode>, U>,
                  "IsA<U>, DynCast<U>, Cast<U>: U must be the node's class T or a class derived from T");
    static_assert(CheckKindTest<U, TNode>());
  }
  return true;
}

}  // namespace Detail

// Requires: `node` is not null (checked in checking builds; a plain release build answers
//   false).
// Effects: whether `node` is a U (of class U or of one derived from it): U::classof(node)
//   when U declares it, else dynamic_cast. Debug builds with run-time type information
//   compare classof's answer with dynamic_cast's and stop, naming both classes, when they
//   differ.
// Throws: what classof throws.
// Complexity: O(1): classof, or a dynamic_cast.
template <class U, class TNode>
[[nodiscard]] bool IsA(const TNode* node) {
  static_assert(Detail::CheckKindOperands<U, TNode>());
  GENERICTREE_CHECK(node != nullptr, "IsA", "null node");
  return node != nullptr && Detail::IsKind<U>(node, "IsA");
}

// Effects: `node` as a U* (const U* for a const node) when it is a U, else null; null for a
//   null `node`. As IsA and then a static_cast, or one dynamic_cast when U has no classof.
// Throws: what classof throws.
// Complexity: as IsA.
template <class U, class TNode>
[[nodiscard]] Detail::WithConstOf<TNode, U>* DynCast(TNode* node) {
  static_assert(Detail::CheckKindOperands<U, std::remove_const_t<TNode>>());
  return node == nullptr ? nullptr : Detail::MatchCast<U>(node, "DynCast");
}

// Requires: `node` is not null and is a U (both checked in checking builds: debug builds, and
//   optimised ones with GENERICTREE_HARDENED).
// Effects: `node` as a U* (const U* for a const node), with a static_cast (a dynamic_cast
//   for a U without classof that derives from T virtually).
// Throws: in checking builds, what classof throws.
// Complexity: O(1); a checking build tests the class as IsA does.
template <class U, class TNode>
[[nodiscard]] Detail::WithConstOf<TNode, U>* Cast(TNode* node) {
  using node_class = std::remove_const_t<TNode>;
  static_assert(Detail::CheckKindOperands<U, node_class>());
  GENERICTREE_CHECK(node != nullptr, "Cast", "null node");
#if GENERICTREE_CHECKS
  if (!Detail::IsKind<U>(node, "Cast")) {
#if GENERICTREE_RTTI
    Detail::FailForClasses("Cast", "the node is not a U: U is ", typeid(U), ", the node a ", typeid(*node));
#else
    Detail::Fail("Cast", "the node is not a U");
#endif
  }
#endif
  using T = Detail::NodeClassOf<node_class>;
  if constexpr (Detail::IsStaticallyDowncastable<U, T>) {
    return static_cast<Detail::WithConstOf<TNode, U>*>(static_cast<Detail::WithConstOf<TNode, T>*>(node));
  } else {
    return Detail::KindCast<U>(node);
  }
}

}  // namespace Types
