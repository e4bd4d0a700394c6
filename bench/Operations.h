// SPDX-License-Identifier: MIT
#pragma once

// What is timed: each operation of the library, beside the operation that is its floor,
// mostly the pointer tree's.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Bodies.h"

using CBody = void (*)(benchmark::State& state, const CParents& parents);

struct COperation {
  const char* contender;  // "library", "demo", "hardened", "heap", "arena", "monotonic", "pool" or "pointer"
  const char* name;
  CBody body;
  bool allocates;  // builds trees: runs a fixed number of iterations (see Bodies.h)
};

struct CComparison {
  COperation timed;
  COperation baseline;
};

const std::vector<CComparison>& Comparisons();

// The library's build and pre-order walk in a hardened build (HardenedOperations.cpp).
COperation HardenedBuild();
COperation HardenedPreorder();
