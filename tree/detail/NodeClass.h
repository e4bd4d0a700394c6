// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

namespace Types {

template <class T>
class CGenericTree;

namespace Detail {

// The node class T of the tree that a class U belongs to: U is T or derives from it, and T
// derives from CGenericTree<T>. Found by deduction, so that a free function taking a U (or
// making one) can name T without the caller's help.
template <class T>
std::type_identity<T> NodeClassOfTree(const CGenericTree<T>*);

template <class U>
concept IsNodeClass = requires { NodeClassOfTree(static_cast<const U*>(nullptr)); };

template <class U>
using NodeClassOf = typename decltype(NodeClassOfTree(static_cast<const U*>(nullptr)))::type;

}  // namespace Detail

}  // namespace Types
