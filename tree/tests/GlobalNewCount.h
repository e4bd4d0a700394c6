// SPDX-License-Identifier: MIT
#pragma once

// The resource tests' binary replaces the global operator new with one that counts its calls,
// to see that nodes in a resource do not come from it (GlobalNewCount.cpp).

#include <cstddef>

namespace TestTree {

// The calls of the global operator new so far in this process.
std::size_t GlobalNews() noexcept;

}  // namespace TestTree
