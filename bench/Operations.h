#pragma once

// What is timed: each operation of the library, beside the pointer tree's operation that is
// its floor.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Bodies.h"

using CBody = void (*)(benchmark::State& state, const CParents& parents);

struct COperation {
  const char* name;
  CBody body;
  bool allocates;  // builds trees: runs a fixed number of iterations (see Bodies.h)
};

struct CComparison {
  COperation library;
  COperation baseline;  // the pointer tree's
};

const std::vector<CComparison>& Comparisons();
