// SPDX-License-Identifier: MIT
// parallel_bench [Google Benchmark flags]: the parallel passes of tree/Parallel.h against the
// sequential loop `for (auto* n : root.subtree()) f(*n)` over the same tree, on 10^6 nodes in
// four shapes and 10^7 in the 4-ary one, with about 100 ns and about 5 ns of work a node, on
// 1, 2, 4, 8 and all of the cores (tbb::global_control). Every iteration runs the loop and the
// pass over the same tree twice, each going first once, so both see the same memory; the
// figure is the loop's time over the pass's, the median of the repetitions (5 unless
// --benchmark_repetitions says otherwise). Beside the passes, Flat: tbb::parallel_for over an
// array of the nodes, the scaling a flattened tree gets on the same machine at the same time.
// Prints a table of them at the end, with the machine's load before and after the run.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchNodes.h"
#include "bench/Shapes.h"
#include "bench/Targets.h"
#include "tree/Parallel.h"

namespace {

// The work on a node: a chain of dependent multiply-adds on its payload, written back. Out of
// line, so that the loop and the passes run the same code for it.
[[gnu::noinline]] std::uint32_t Spin(std::uint32_t value, std::uint32_t steps) noexcept {
  for (std::uint32_t step = 0; step < steps; ++step) {
    value = value * 1664525u + 1013904223u;
  }
  return value;
}

// Nanoseconds a call of Spin with `steps` takes on this machine: the fastest of a few runs of
// many calls in a row.
double NanosecondsPerCall(std::uint32_t steps) {
  constexpr int kCalls = 200'000;
  double fastest = 1e9;
  std::uint32_t value = 1;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < kCalls; ++call) {
      value = Spin(value, steps);
    }
    benchmark::DoNotOptimize(value);
    fastest = std::min(fastest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kCalls);
  }
  return fastest;
}

// The fewest steps whose call takes at least `nanoseconds`.
std::uint32_t StepsFor(double nanoseconds) {
  std::uint32_t steps = 1;
  while (NanosecondsPerCall(steps) < nanoseconds) {
    steps = steps < 8 ? steps + 1 : steps + steps / 8;
  }
  return steps;
}

struct CTree {
  std::string m_name;  // shape/size
  std::vector<CBenchNode*> m_nodes;
  CBenchNode* m_root = nullptr;
};

CTree Build(EShape shape, std::size_t size) {
  CTree tree{ShapeName(shape) + "/" + std::to_string(size), {}, nullptr};
  tree.m_nodes.reserve(size);
  tree.m_root = BuildShape(ParentsOf(shape, size), tree.m_nodes, MakeBenchNode,
                           [](CBenchNode& parent, CBenchNode* child) { parent.AddChild(child); });
  return tree;
}

// kFlat: not a pass but what a user does without one, and what the passes' scaling is held
// against on a loaded machine: tbb::parallel_for over an array of the nodes, made before.
enum class EPass { kForEach, kTopDown, kBottomUp, kFlat };

const char* NameOf(EPass pass) {
  switch (pass) {
    case EPass::kForEach: return "ForEach";
    case EPass::kTopDown: return "TopDown";
    case EPass::kBottomUp: return "BottomUp";
    case EPass::kFlat: return "Flat";
  }
  return "?";
}

struct CWork {
  const char* m_name;
  double m_nanoseconds;
  std::uint32_t m_steps = 0;
};

void Time(benchmark::State& state, const CTree& tree, EPass pass, std::uint32_t steps, std::size_t cores) {
  const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, cores);
  const auto f = [steps](CBenchNode& node) {
    node.m_payload = static_cast<int>(Spin(static_cast<std::uint32_t>(node.m_payload), steps));
  };
  const auto timeLoop = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (CBenchNode* node : tree.m_root->subtree()) {
      f(*node);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const auto timePass = [&] {
    const auto start = std::chrono::steady_clock::now();
    switch (pass) {
      case EPass::kForEach: Types::ParallelForEach(*tree.m_root, f); break;
      case EPass::kTopDown: Types::ParallelTopDown(*tree.m_root, f); break;
      case EPass::kBottomUp: Types::ParallelBottomUp(*tree.m_root, f); break;
      case EPass::kFlat:
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tree.m_nodes.size()), [&](const tbb::blocked_range<std::size_t>& range) {
          for (std::size_t i = range.begin(); i != range.end(); ++i) {
            f(*tree.m_nodes[i]);
          }
        });
        break;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Each goes first once an iteration (loop, pass, pass, loop): the one that runs right after
  // the other over the tree it has just written is a few per cent slower, whichever it is.
  double loop = 0;
  double passes = 0;
  for (auto _ : state) {
    double looped = timeLoop();
    double passed = timePass();
    passed += timePass();
    looped += timeLoop();
    loop += looped;
    passes += passed;
    state.SetIterationTime(passed / 2);
  }
  const auto nodes = static_cast<double>(2 * tree.m_nodes.size() * static_cast<std::size_t>(state.iterations()));
  state.counters["loop_ns_node"] = loop * 1e9 / nodes;
  state.counters["pass_ns_node"] = passes * 1e9 / nodes;
  state.counters["speedup"] = loop / passes;
}

// The jobs a benchmark times, as the targets name them (bench/Targets.cpp): "100ns on 8
// cores/ParallelForEach/wide/1000000", and the loop beside it, "100ns on 8 cores/subtree()
// loop/wide/1000000".
struct CJobs {
  std::string m_pass;
  std::string m_loop;
};

// Keeps every run's speed-up, by benchmark name, and the fastest time a node of each job, and
// shows the runs as the console does.
class CCollector : public benchmark::ConsoleReporter {
 public:
  explicit CCollector(const std::map<std::string, CJobs>& jobs) : m_jobs(jobs) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        const std::string& name = run.run_name.function_name;
        m_speedups[name].push_back(run.counters.at("speedup").value);
        const CJobs& jobs = m_jobs.at(name);
        Keep(jobs.m_pass, run.counters.at("pass_ns_node").value);
        Keep(jobs.m_loop, run.counters.at("loop_ns_node").value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Empty where the job did not run (filtered out).
  std::optional<double> Median(const std::string& name) const {
    const auto found = m_speedups.find(name);
    if (found == m_speedups.end() || found->second.empty()) {
      return std::nullopt;
    }
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted.size() % 2 != 0 ? sorted[sorted.size() / 2]
                                   : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  }

  std::optional<double> Fastest(const std::string& job) const {
    const auto found = m_fastest.find(job);
    return found != m_fastest.end() ? std::optional<double>(found->second) : std::nullopt;
  }

 private:
  void Keep(const std::string& job, double nsPerNode) {
    const auto [at, made] = m_fastest.try_emplace(job, nsPerNode);
    if (!made) {
      at->second = std::min(at->second, nsPerNode);
    }
  }

  const std::map<std::string, CJobs>& m_jobs;
  std::map<std::string, std::vector<double>> m_speedups;
  std::map<std::string, double> m_fastest;
};

std::string Load() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  loadavg >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  if (std::none_of(arguments.begin(), arguments.end(),
                   [](const char* argument) { return std::strncmp(argument, "--benchmark_repetitions", 23) == 0; })) {
    arguments.push_back(repetitions.data());
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());

  std::vector<CWork> works{{"100ns", 100}, {"5ns", 5}};
  for (CWork& work : works) {
    work.m_steps = StepsFor(work.m_nanoseconds);
  }
  const auto all = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
  std::vector<std::size_t> cores;
  for (const std::size_t some : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{8}, all}) {
    if (some <= all && std::find(cores.begin(), cores.end(), some) == cores.end()) {
      cores.push_back(some);
    }
  }
  std::printf("parallel_bench: work of 100ns: %u steps (%.1f ns a call), 5ns: %u steps (%.1f ns); %zu cores; load %s\n",
              works[0].m_steps, NanosecondsPerCall(works[0].m_steps), works[1].m_steps, NanosecondsPerCall(works[1].m_steps),
              all, Load().c_str());

  std::vector<CTree> trees;
  for (const EShape shape : kShapes) {
    trees.push_back(Build(shape, 1'000'000));
  }
  trees.push_back(Build(EShape::FourAry, 10'000'000));

  std::vector<std::pair<std::string, std::string>> rows;  // {row label, name prefix}
  std::map<std::string, CJobs> jobs;                       // by benchmark name
  for (const CTree& tree : trees) {
    for (const CWork& work : works) {
      for (const EPass pass : {EPass::kForEach, EPass::kTopDown, EPass::kBottomUp, EPass::kFlat}) {
        const std::string prefix = std::string("parallel/") + NameOf(pass) + "/" + tree.m_name + "/" + work.m_name + "/";
        rows.emplace_back(tree.m_name + " | " + work.m_name + " | " + NameOf(pass), prefix);
        for (const std::size_t some : cores) {
          const std::string on = std::string(work.m_name) + " on " + std::to_string(some) + " cores/";
          const std::string pass_name = pass == EPass::kFlat ? "Flat" : std::string("Parallel") + NameOf(pass);
          jobs[prefix + std::to_string(some)] = {on + pass_name + "/" + tree.m_name, on + "subtree() loop/" + tree.m_name};
          benchmark::RegisterBenchmark((prefix + std::to_string(some)).c_str(),
                                       [&tree, pass, steps = work.m_steps, some](benchmark::State& state) {
                                         Time(state, tree, pass, steps, some);
                                       })
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond)
              ->MinTime(0.3);
        }
      }
    }
  }
  CCollector collector(jobs);
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\nSpeed-up over the subtree() loop (median of the repetitions); load at the end %s\n\n", Load().c_str());
  std::printf("| Tree | work | pass |");
  for (const std::size_t some : cores) {
    std::printf(" %zu |", some);
  }
  std::printf("\n|---|---|---|");
  for (std::size_t i = 0; i < cores.size(); ++i) {
    std::printf("---|");
  }
  std::printf("\n");
  for (const auto& row : rows) {
    // Named, not bound: clang++ before 16 lets no lambda capture a structured binding.
    const std::string& label = row.first;
    const std::string& prefix = row.second;
    if (std::none_of(cores.begin(), cores.end(),
                     [&](std::size_t some) { return collector.Median(prefix + std::to_string(some)).has_value(); })) {
      continue;  // filtered out
    }
    std::printf("| %s |", label.c_str());
    for (const std::size_t some : cores) {
      if (const auto median = collector.Median(prefix + std::to_string(some))) {
        std::printf(" %.2f |", *median);
      } else {
        std::printf(" - |");
      }
    }
    std::printf("\n");
  }
  PrintTargets({1'000'000, 10'000'000}, [&collector](const std::string& job) { return collector.Fastest(job); });
  for (const CTree& tree : trees) {
    delete tree.m_root;
  }
  benchmark::Shutdown();
}
