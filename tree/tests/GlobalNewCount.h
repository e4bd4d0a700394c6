// SPDX-License-Identifier: MIT
#pragma once

// The resource tests' binary replaces the global operator new and delete with ones that count
// their calls, to see that nodes in a resource do not come from the heap, and that what a
// failed new-expression took goes back (GlobalNewCount.cpp).

#include <cstddef>

namespace TestTree {

// The calls of the global operator new so far in this process, and of operator delete (of a
// pointer that is not null).
std::size_t GlobalNews() noexcept;
std::size_t GlobalDeletes() noexcept;

}  // namespace TestTree
