// SPDX-License-Identifier: MIT
#pragma once

// A job: one operation of one contender on one shape and size, the unit that runs in a
// process of its own.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/Operations.h"
#include "bench/Shapes.h"

struct CSettings {
  std::vector<std::size_t> sizes;
  int rounds;                         // samples of each job, each in a fresh process
  double minSeconds;                  // timing of a walk
  std::size_t nodesPerAllocatingRun;  // builds, copies or destructions: this many nodes
};

struct CJob {
  std::string name;
  const COperation* operation;
  EShape shape;
  std::size_t size;
};

std::string JobName(const std::string& contender, const std::string& operation, EShape shape, std::size_t size);

// Every operation of Comparisons() (each pointer-tree baseline once) on every shape and size
// whose name `filter` selects (Google Benchmark's syntax: a regex, or '-' and one to leave out).
std::vector<CJob> MakeJobs(const CSettings& settings, const std::string& filter);

// Times the job in this process with Google Benchmark, and hands the run to `reporter`.
void RunJob(const CJob& job, const CSettings& settings, benchmark::BenchmarkReporter& reporter);
