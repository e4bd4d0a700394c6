// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Node `index` of a tree whose nodes are of three classes in turn, so that deleting and
// copying them costs every tree the same indirect calls' mispredictions: every third a T1,
// every third a T2, the others a T; its payload the index.
template <class T, class T1, class T2>
T* MakeInTurn(std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return new T1(payload);
    case 2: return new T2(payload);
    default: return new T(payload);
  }
}
