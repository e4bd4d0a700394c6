// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::Flatten and Types::Unflatten: a tree as the sequence of its nodes in pre-order, each
// with its depth, and back. The sequence is the building block for saving a tree in any
// format, and reading it in again.

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/NodeClass.h"

namespace Types {

// Requires: `f` is callable by std::invoke with a const T& (a lambda, a function, or a pointer
//   to a member such as &CNode::m_name); `out` takes std::pair<std::size_t, V> values, V
//   being f's result without reference and const.
// Effects: writes one pair {depth, f(node)} per node of `root`'s subtree, in pre-order, to
//   `out`, the depth counted from `root` (0 for it); returns `out` past the last pair.
// Throws: what `f` or `out` throws, with part of the sequence written; the tree is not
//   changed.
// Complexity: O(n) for the n nodes, plus their calls of `f`; constant stack.
template <class T, class TOutput, class TFunction>
  requires std::invocable<TFunction&, const T&>
TOutput Flatten(const CGenericTree<T>& root, TOutput out, TFunction&& f) {
  using value = std::remove_cvref_t<std::invoke_result_t<TFunction&, const T&>>;
  for (const auto [node, depth] : root.subtree_with_depth()) {
    *out = std::pair<std::size_t, value>(depth, std::invoke(f, *node));
    ++out;
  }
  return out;
}

namespace Detail {

// The value of a flattened entry: the second member of the pairs a sequence holds.
template <class TIterator>
using FlatValue = std::remove_cvref_t<std::tuple_element_t<1, std::iter_value_t<TIterator>>>;

// The node class whose tree `make` builds: the class its std::unique_ptr points to, or T.
template <class TIterator, class TMake>
using UnflattenNode =
    NodeClassOf<typename std::invoke_result_t<TMake&, const FlatValue<TIterator>&>::element_type>;

// Reports a sequence that is not a tree: std::invalid_argument with `what`, or, in a build
// without exceptions, the same message on standard error before the program stops.
[[noreturn]] inline void NotATree(const std::string& what) {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
  throw std::invalid_argument("Unflatten: " + what);
#else
  Fail("Unflatten", what.c_str());
#endif
}

[[noreturn]] inline void NotATree(std::size_t entry, const std::string& what) {
  NotATree("entry " + std::to_string(entry) + " " + what);
}

}  // namespace Detail

// Requires: [first, last) is an input range of pairs {depth, value} (std::pair, or any type
//   that binds as `const auto& [depth, value]`) such as Flatten writes; `make(const V&)`
//   returns a std::unique_ptr to a new T, or to a node of a class derived from T.
// Effects: builds the tree that the sequence describes and returns its root: each entry is
//   made into a node by `make`, and appended to the last node before it that is one level
//   higher, so Unflatten(Flatten(root)) has root's shape. The first entry is the root.
// Throws: std::invalid_argument, naming the entry (counted from 0) and what is wrong, for a
//   sequence that is not a tree: an empty one, a negative depth, a first depth that is not
//   0, a depth 0 after the first entry (a second root), a depth that grows by more than one
//   from the entry before, or a `make` that returns null; and what `make` or the iterators throw. The
//   nodes made so far are then destroyed: nothing leaks. Built without exceptions, it writes
//   the message to standard error and stops the program instead.
// Complexity: O(n) for the n entries, plus their calls of `make` (each entry climbs from the
//   one before by the levels that the depths descended); constant stack.
template <class TIterator, class TSentinel, class TMake>
[[nodiscard]] std::unique_ptr<Detail::UnflattenNode<TIterator, TMake>> Unflatten(TIterator first, TSentinel last, TMake&& make) {
  using T = Detail::UnflattenNode<TIterator, TMake>;
  std::unique_ptr<T> root;
  T* previous = nullptr;  // the node made from the entry before
  std::size_t previousDepth = 0;
  for (std::size_t entry = 0; first != last; ++first, ++entry) {
    const auto& [depth, value] = *first;
    if constexpr (std::is_signed_v<std::remove_cvref_t<decltype(depth)>>) {
      if (depth < 0) {  // said as given, not as the size_t it would become
        Detail::NotATree(entry, "has depth " + std::to_string(depth) + ": a depth is never negative");
      }
    }
    const auto at = static_cast<std::size_t>(depth);
    if (entry == 0 && at != 0) {
      Detail::NotATree(entry, "has depth " + std::to_string(at) + ": the first entry is the root, at depth 0");
    }
    if (entry != 0 && at == 0) {
      Detail::NotATree(entry, "has depth 0: a second root");
    }
    if (entry != 0 && at > previousDepth + 1) {
      Detail::NotATree(entry, "has depth " + std::to_string(at) + " after depth " + std::to_string(previousDepth) +
                                       ": a depth grows by one at most");
    }
    std::unique_ptr<T> node(std::invoke(make, std::as_const(value)));
    if (node == nullptr) {
      Detail::NotATree(entry, "was made into null by make");
    }
    T* const made = node.get();
    if (entry == 0) {
      root = std::move(node);
    } else {
      T* parent = previous;
      for (std::size_t up = previousDepth + 1; up > at; --up) {
        parent = parent->GetParent();
      }
      parent->AddChild(std::move(node));
    }
    previous = made;
    previousDepth = at;
  }
  if (root == nullptr) {
    Detail::NotATree("the sequence is empty: a tree has at least its root");
  }
  return root;
}

}  // namespace Types
