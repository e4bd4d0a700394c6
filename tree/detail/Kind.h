// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <type_traits>
#include <typeinfo>

#include "Check.h"
#include "NodeClass.h"

namespace Types::Detail {

// A node class U that says which nodes are its own: `static bool classof(const T* node)`,
// true for the nodes of U and of the classes derived from it. The usual form keeps a kind in
// T and tests it (a range of kinds for a class with subclasses). A class that inherits its
// base's classof is found here too, and answers as its base does: the checked comparison
// below catches that.
template <class U, class TNode>
concept DeclaresClassof = requires(const TNode* node) {
  { U::classof(node) } -> std::convertible_to<bool>;
};

// How a node of static class TNode (T or a class derived from it) is found to be a U.
enum class EKindTest {
  kEvery,        // TNode is U or derives from it: every node is a U
  kClassof,      // U::classof, then a static_cast
  kDynamicCast,  // dynamic_cast
};

template <class U, class TNode>
inline constexpr EKindTest kKindTestOf = std::is_base_of_v<U, TNode>  ? EKindTest::kEvery
                                         : DeclaresClassof<U, TNode> ? EKindTest::kClassof
                                                                     : EKindTest::kDynamicCast;

// A static_cast from T* to U* compiles: U derives from T, and not virtually.
template <class U, class T>
concept IsStaticallyDowncastable = requires(T* node) { static_cast<U*>(node); };

// TNode's constness on U.
template <class TNode, class U>
using WithConstOf = std::conditional_t<std::is_const_v<TNode>, const U, U>;

// Whether the test of U on a node of TNode can be built here: after classof the node is cast
// with static_cast, which cannot leave a virtual base; without classof it is dynamic_cast,
// which needs run-time type information. For a U derived from T (the callers check that
// first). A consteval function, so that each failure is one static_assert with its message.
template <class U, class TNode>
consteval bool CheckKindTest() {
  using T = NodeClassOf<TNode>;
  constexpr EKindTest test = kKindTestOf<U, TNode>;
  static_assert(!std::is_base_of_v<T, U> || test != EKindTest::kClassof || IsStaticallyDowncastable<U, T>,
                "a class with classof must derive from the node class T non-virtually: after classof the node is cast "
                "with static_cast, which cannot leave a virtual base (without classof, dynamic_cast matches it)");
  static_assert(!std::is_base_of_v<T, U> || test != EKindTest::kDynamicCast || GENERICTREE_RTTI,
                "a class without classof is matched by dynamic_cast, which needs run-time type information, and this "
                "is built with -fno-rtti: give U a static bool classof(const T* node)");
  return true;
}

#if GENERICTREE_DEBUG_CHECKS && GENERICTREE_RTTI
// Stops when U's classof says of `node` what its class does not: a static_cast after a
// wrong true would reach a U that is not there, and a wrong false hides a node.
template <class U, class TNode>
void CheckClassof(TNode* node, bool kind, const char* operation) noexcept {
  if (kind != (dynamic_cast<const U*>(node) != nullptr)) {
    FailForClasses(operation, "classof disagrees with the node's class: ", typeid(U),
                   kind ? "::classof is true for a node of class " : "::classof is false for a node of class ",
                   typeid(*node));
  }
}
#endif

// Requires: `node` is not null; CheckKindTest<U, TNode>().
// Effects: whether `node` is a U. In debug builds with run-time type information, a
//   classof whose answer differs from dynamic_cast's stops the program, naming both classes.
// Throws: what classof throws.
// Complexity: O(1), but for dynamic_cast's search of the node's class.
template <class U, class TNode>
bool IsKind(TNode* node, [[maybe_unused]] const char* operation) {
  constexpr EKindTest test = kKindTestOf<U, std::remove_const_t<TNode>>;
  if constexpr (test == EKindTest::kEvery) {
    return true;
  } else if constexpr (test == EKindTest::kClassof) {
    const bool kind = U::classof(node);
#if GENERICTREE_DEBUG_CHECKS && GENERICTREE_RTTI
    CheckClassof<U>(node, kind, operation);
#endif
    return kind;
  } else {
#if GENERICTREE_RTTI
    return dynamic_cast<const U*>(node) != nullptr;
#else
    return false;  // CheckKindTest has stopped the compiler
#endif
  }
}

// Requires: `node` is a U (IsKind), or null; CheckKindTest<U, TNode>().
// Effects: `node` as a U; by dynamic_cast, when U has no classof.
template <class U, class TNode>
WithConstOf<TNode, U>* KindCast(TNode* node) noexcept {
  using T = WithConstOf<TNode, NodeClassOf<std::remove_const_t<TNode>>>;
  constexpr EKindTest test = kKindTestOf<U, std::remove_const_t<TNode>>;
  if constexpr (test == EKindTest::kEvery) {
    return node;
  } else if constexpr (test == EKindTest::kClassof && IsStaticallyDowncastable<U, NodeClassOf<std::remove_const_t<TNode>>>) {
    return static_cast<WithConstOf<TNode, U>*>(static_cast<T*>(node));  // through T: TNode may be U's sibling
  } else if constexpr (test == EKindTest::kClassof) {
    return nullptr;  // CheckKindTest has stopped the compiler
  } else {
#if GENERICTREE_RTTI
    return dynamic_cast<WithConstOf<TNode, U>*>(node);
#else
    return nullptr;  // CheckKindTest has stopped the compiler
#endif
  }
}

// Requires: `node` is not null; CheckKindTest<U, TNode>().
// Effects: `node` as a U, or null when it is not one; one dynamic_cast when U has no classof.
template <class U, class TNode>
WithConstOf<TNode, U>* MatchCast(TNode* node, const char* operation) {
  if constexpr (kKindTestOf<U, std::remove_const_t<TNode>> == EKindTest::kDynamicCast) {
    return KindCast<U>(node);
  } else {
    return IsKind<U>(node, operation) ? KindCast<U>(node) : nullptr;
  }
}

}  // namespace Types::Detail
