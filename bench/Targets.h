// SPDX-License-Identifier: MIT
#pragma once

// The ratios the library promises (bench/README.md, "Targets"), and the verdict of a run on
// each: the last table a run prints. The table is in Targets.cpp, one line a target.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/Shapes.h"

// The shapes a target holds on, as a set of bits.
inline constexpr unsigned kWide = 1U << static_cast<unsigned>(EShape::Wide);
inline constexpr unsigned kChain = 1U << static_cast<unsigned>(EShape::Chain);
inline constexpr unsigned kFourAry = 1U << static_cast<unsigned>(EShape::FourAry);
inline constexpr unsigned kRandom = 1U << static_cast<unsigned>(EShape::Random);
inline constexpr unsigned kEveryShape = kWide | kChain | kFourAry | kRandom;

struct CTarget {
  const char* timed;     // "contender/operation", the start of its jobs' names
  const char* baseline;  // the floor, the same way
  double limit;          // timed / baseline at most this
  unsigned shapes;       // where it holds
};

// Targets are set for trees of this many nodes.
inline constexpr std::size_t kTargetSize = 1'000'000;

const std::vector<CTarget>& Targets();

// The fastest CPU time per node of a job, by its full name (JobName); none when it did not run.
using CNsPerNode = std::function<std::optional<double>(const std::string& job)>;

// Prints every target whose jobs ran (of any size in `sizes`), its ratio and whether it is
// met: at kTargetSize when the run has it, else at the largest size it has, and says so.
void PrintTargets(const std::vector<std::size_t>& sizes, const CNsPerNode& nsPerNode);
