// SPDX-License-Identifier: MIT
#include "bench/Jobs.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string_view>

#include "bench/Arenas.h"
#include "bench/Warmup.h"

std::string JobName(const std::string& contender, const std::string& operation, EShape shape, std::size_t size) {
  return contender + "/" + operation + "/" + ShapeName(shape) + "/" + std::to_string(size);
}

std::vector<CJob> MakeJobs(const CSettings& settings, const std::string& filter) {
  const bool leaveOut = !filter.empty() && filter.front() == '-';
  const std::string pattern = leaveOut ? filter.substr(1) : filter;
  const std::regex selected(pattern.empty() || pattern == "all" ? "." : pattern);
  std::vector<CJob> jobs;
  std::set<std::string> named;
  const auto add = [&](const COperation& operation) {
    for (EShape shape : kShapes) {
      for (std::size_t size : settings.sizes) {
        const std::string name = JobName(operation.contender, operation.name, shape, size);
        if (std::regex_search(name, selected) != leaveOut && named.insert(name).second) {
          jobs.push_back({name, &operation, shape, size});
        }
      }
    }
  };
  for (const CComparison& comparison : Comparisons()) {
    add(comparison.timed);
    add(comparison.baseline);
  }
  return jobs;
}

void RunJob(const CJob& job, const CSettings& settings, benchmark::BenchmarkReporter& reporter) {
  const CParents parents = ParentsOf(job.shape, job.size);
  const std::size_t iterations = std::max<std::size_t>(1, settings.nodesPerAllocatingRun / job.size);
  // Room for every tree the job makes (the allocating bodies keep one more than they time),
  // at 128 bytes a node, more than either contender takes. The rounds contenders (Arenas.h)
  // keep two trees at a time at most; the pool takes its nodes from memory of its own,
  // reserved and touched now, at 96 bytes a node (a bench node and its header take 72).
  const std::string_view contender = job.operation->contender;
  const bool rounds = contender == "heap" || contender == "arena" || contender == "monotonic";
  const bool pool = contender == "pool";
  ReservePool(pool ? 96 * job.size * (iterations + 2) : 0);
  WarmHeap(pool ? 0 : 128 * job.size * (rounds ? 3 : job.operation->allocates ? iterations + 2 : 1));
  // The recursive floors (walks, copy) take up to about 160 bytes of stack a level; twice that.
  WarmStack(320 * DepthOf(parents));
  auto* timed = benchmark::RegisterBenchmark(
      job.name.c_str(), [&](benchmark::State& state) { job.operation->body(state, parents); });
  timed->Unit(benchmark::kMillisecond)->Repetitions(1);
  if (job.operation->allocates) {
    timed->Iterations(static_cast<benchmark::IterationCount>(iterations));
  } else {
    timed->MinTime(settings.minSeconds);
  }
  benchmark::RunSpecifiedBenchmarks(&reporter, ".");
}
