// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::WriteOutline: a subtree drawn as an indented outline, as the `tree` command draws
// folders, so that a tree can be read in a log, a terminal or a test's expected text.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "GenericTree.h"
#include "NodeLabel.h"

namespace Types {

namespace Detail {

// One column of the drawing for each ancestor below the top node: a rail while that
// ancestor has siblings still to come, blank once it is the last. Box drawing, in UTF-8.
inline constexpr std::string_view kOutlineRail = "│   ";
inline constexpr std::string_view kOutlineBlank = "    ";
inline constexpr std::string_view kOutlineBranch = "├── ";
inline constexpr std::string_view kOutlineLastBranch = "└── ";

}  // namespace Detail

// Effects: writes `node`'s subtree to `out`, one line per node in pre-order, each ending
//   with '\n': first `label(node)`; then each descendant's label after its columns (see
//   above) and a branch, "├── " if it has a later sibling, else "└── ". For 0(1(3 4) 2):
//     0
//     ├── 1
//     │   ├── 3
//     │   └── 4
//     └── 2
//   `node` may be any node of a tree of T, or of a class derived from T; its own siblings
//   do not show. A label is written as the stream writes it: one with a newline in it
//   breaks the drawing. If `label` or the stream throws, the exception leaves with part of
//   the outline written.
// Complexity: linear in the bytes written, plus one call of `label` per node. The stack
//   stays the same at any depth (the walk is fullorder_subtree()); the heap holds the
//   current line's columns, 4 or 6 bytes per level, less than the line itself.
template <class T, NodeLabel<T> TLabel>
void WriteOutline(std::ostream& out, const CGenericTree<T>& node, TLabel&& label) {
  const T& top = static_cast<const T&>(node);
  std::string columns;
  for (const auto [current, leaving] : node.fullorder_subtree()) {
    if (current == &top) {
      if (!leaving) {
        out << std::invoke(label, top) << '\n';
      }
      continue;
    }
    const bool last = current->GetNextSibling() == nullptr;
    const std::string_view column = last ? Detail::kOutlineBlank : Detail::kOutlineRail;
    if (leaving) {
      // erase, not resize: resize's growing branch, never taken here, makes g++ 12 warn at -O3
      // of an overlapping copy that cannot happen (-Wrestrict, GCC bug 105329).
      columns.erase(columns.size() - column.size());
      continue;
    }
    out << columns << (last ? Detail::kOutlineLastBranch : Detail::kOutlineBranch) << std::invoke(label, *current)
        << '\n';
    columns += column;
  }
}

}  // namespace Types
