// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// What the tree writers (tree/Outline.h, tree/Dot.h) take to name a node: anything that
// std::invoke calls with a const T& and whose result an std::ostream takes, so a lambda, a
// function or a pointer to a member (&CNode::m_name) all serve.

#include <concepts>
#include <functional>
#include <ostream>

namespace Types {

template <class TLabel, class T>
concept NodeLabel = std::invocable<TLabel&, const T&> && requires(std::ostream& out, TLabel& label, const T& node) {
  out << std::invoke(label, node);
};

}  // namespace Types
