// SPDX-License-Identifier: MIT
#include "bench/Targets.h"

#include <algorithm>
#include <cstdio>

// Holds the table of speed limits and prints a verdict on each. A row names two jobs, the highest
// allowed ratio of their times and a mask of the shapes it covers. PrintTargets picks one tree
// size, completes the row's names with shape and size, and asks the caller's lookup for both
// times, so the table needs no knowledge of how they were measured. The rows are built at the
// first call and shared by later ones.
const std::vector<CTarget>& Targets() {
  // A new target is one more line: its jobs' "contender/operation" names, as in Operations.cpp
  // (or another bench program's jobs, which print this table with their own lookup).
  static const std::vector<CTarget> targets = {
      // timed                             floor                                     at most  shapes
      {"library/build", "pointer/build", 1.15, kEveryShape},
      {"library/pre-order", "pointer/iterative pre-order", 1.15, kWide | kChain | kFourAry},
      {"library/pre-order", "pointer/iterative pre-order", 0.6, kRandom},
      {"library/post-order", "pointer/post-order", 1.15, kEveryShape},
      {"library/Clone()", "pointer/copy", 1.15, kEveryShape},
      {"library/destroy", "pointer/destroy", 1.15, kEveryShape},
      {"arena/build", "heap/build", 0.6, kEveryShape},
      {"arena/Clone()", "heap/Clone()", 0.7, kEveryShape},
      {"arena/destroy", "heap/destroy", 0.8, kEveryShape},
      {"arena/destroy", "arena/pre-order", 1.2, kWide | kChain | kFourAry},
      {"arena/destroy", "arena/pre-order", 2.0, kRandom},
      {"kinds/classof typed deep", "kinds/kind-field pre-order", 1.15, kWide | kFourAry | kRandom},
      {"shuffled kinds/classof typed deep", "shuffled kinds/kind-field pre-order", 1.15, kWide | kFourAry | kRandom},
      {"shuffled kinds/classof typed deep", "shuffled kinds/dynamic_cast typed deep", 0.4, kWide | kFourAry | kRandom},
      {"library/reverse pre-order", "library/pre-order", 1.2, kEveryShape},
      {"library/reverse post-order", "library/post-order", 1.2, kEveryShape},
      // The parallel passes (parallel_bench) against the subtree() loop timed beside them: with
      // ~100 ns of work a node, a speed-up of 0.6 x the cores (at least 8 on 15 cores), and on
      // a chain, with nothing to share, no worse than 1.1 x the loop; with ~5 ns, no slower.
      {"100ns on 2 cores/ParallelForEach", "100ns on 2 cores/subtree() loop", 0.83, kWide | kFourAry | kRandom},
      {"100ns on 4 cores/ParallelForEach", "100ns on 4 cores/subtree() loop", 0.42, kWide | kFourAry | kRandom},
      {"100ns on 8 cores/ParallelForEach", "100ns on 8 cores/subtree() loop", 0.21, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelForEach", "100ns on 15 cores/subtree() loop", 0.125, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelForEach", "100ns on 15 cores/subtree() loop", 1.1, kChain},
      {"5ns on 15 cores/ParallelForEach", "5ns on 15 cores/subtree() loop", 1.0, kEveryShape},
      {"100ns on 2 cores/ParallelTopDown", "100ns on 2 cores/subtree() loop", 0.83, kWide | kFourAry | kRandom},
      {"100ns on 4 cores/ParallelTopDown", "100ns on 4 cores/subtree() loop", 0.42, kWide | kFourAry | kRandom},
      {"100ns on 8 cores/ParallelTopDown", "100ns on 8 cores/subtree() loop", 0.21, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelTopDown", "100ns on 15 cores/subtree() loop", 0.125, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelTopDown", "100ns on 15 cores/subtree() loop", 1.1, kChain},
      {"5ns on 15 cores/ParallelTopDown", "5ns on 15 cores/subtree() loop", 1.0, kEveryShape},
      {"100ns on 2 cores/ParallelBottomUp", "100ns on 2 cores/subtree() loop", 0.83, kWide | kFourAry | kRandom},
      {"100ns on 4 cores/ParallelBottomUp", "100ns on 4 cores/subtree() loop", 0.42, kWide | kFourAry | kRandom},
      {"100ns on 8 cores/ParallelBottomUp", "100ns on 8 cores/subtree() loop", 0.21, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelBottomUp", "100ns on 15 cores/subtree() loop", 0.125, kWide | kFourAry | kRandom},
      {"100ns on 15 cores/ParallelBottomUp", "100ns on 15 cores/subtree() loop", 1.1, kChain},
      {"5ns on 15 cores/ParallelBottomUp", "5ns on 15 cores/subtree() loop", 1.0, kEveryShape},
  };
  return targets;
}

namespace {

// Builds the full name that the lookup is asked for: "library/build" for a chain of 1000 nodes
// becomes "library/build/chain/1000". It has to agree with the names under which the caller stores
// its times.
std::string Job(const char* operation, EShape shape, std::size_t size) {
  return std::string(operation) + "/" + ShapeName(shape) + "/" + std::to_string(size);
}

// Blanks the slashes inside a name, so that the only one left in a label is the one dividing timed
// from floor.
std::string Spoken(const char* operation) {
  std::string spoken = operation;
  std::replace(spoken.begin(), spoken.end(), '/', ' ');
  return spoken;
}

std::string Label(const CTarget& target) { return Spoken(target.timed) + " / " + Spoken(target.baseline); }

}  // namespace

void PrintTargets(const std::vector<std::size_t>& sizes, const CNsPerNode& nsPerNode) {
  // With no sizes, max_element below would return the end iterator, which must not be
  // dereferenced.
  if (sizes.empty()) {
    return;
  }
  const bool atTargetSize = std::find(sizes.begin(), sizes.end(), kTargetSize) != sizes.end();
  // The target size wins whenever the run has it, even beside larger ones; otherwise the largest
  // size stands in, so sizes of 1000 and 10000 give verdicts at 10000.
  const std::size_t size = atTargetSize ? kTargetSize : *std::max_element(sizes.begin(), sizes.end());
  std::printf("\nTargets (bench/Targets.cpp): timed / floor, the fastest sample of each, at most the limit,\n"
              "set for trees of %zu nodes.\n",
              kTargetSize);
  if (!atTargetSize) {
    std::printf("This run has trees of %zu nodes at most (make bench BENCH=full adds %zu): the verdicts\n"
                "are at %zu, where a walk runs over a tree that stays in the cache and a destroy over\n"
                "trees that have left it, so they are a first look, not the targets' own.\n",
                size, kTargetSize, size);
  }
  // The first column is as wide as the longest label of the whole table, including rows that this
  // run will skip. It is an int because printf's `*` takes one.
  int width = 0;
  for (const CTarget& target : Targets()) {
    width = std::max(width, static_cast<int>(Label(target).size()));
  }
  std::printf("\n%-*s %-7s %6s %7s  %s\n", width, "timed / floor", "shape", "limit", "ratio", "verdict");
  int met = 0;
  int missed = 0;
  for (const CTarget& target : Targets()) {
    for (EShape shape : kShapes) {
      // The enumerator's value is the bit's position: Random, the fourth, tests 1U << 3, which is
      // 8. Reordering EShape therefore changes which bits the masks must use.
      if ((target.shapes & (1U << static_cast<unsigned>(shape))) == 0) {
        continue;
      }
      const auto timed = nsPerNode(Job(target.timed, shape, size));
      const auto floor = nsPerNode(Job(target.baseline, shape, size));
      // Dropping pairs with neither side timed lets several programs share the table, each
      // printing only the rows that it ran.
      if (!timed && !floor) {
        continue;  // not jobs of this run
      }
      // Stays as it is when just one side has a time; such a row is printed but counts as neither
      // met nor missed.
      const char* verdict = "not timed";
      char ratio[16] = "-";
      if (timed && floor) {
        const double value = *timed / *floor;
        std::snprintf(ratio, sizeof ratio, "%.2f", value);
        // The unrounded ratio is compared, so 1.154 against a limit of 1.15 prints as 1.15 and is
        // still MISSED. A ratio equal to the limit is met.
        const bool holds = value <= target.limit;
        verdict = holds ? "met" : "MISSED";
        ++(holds ? met : missed);
      }
      std::printf("%-*s %-7s %6.2f %7s  %s\n", width, Label(target).c_str(), ShapeName(shape).c_str(), target.limit, ratio,
                  verdict);
    }
  }
  // The counts are of target and shape pairs, not of table rows: one target over four shapes can
  // add four.
  std::printf("\n%d met, %d missed, at %zu nodes.\n", met, missed, size);
}
