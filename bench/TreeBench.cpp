// SPDX-License-Identifier: MIT
// tree_bench [--full] [--run=JOB] [Google Benchmark flags]: times each operation of the
// library and of the pointer tree (Operations.cpp) on every shape, each sample of each job in
// a fresh process, in a new random order every round, and prints each library operation as a
// ratio to its pointer-tree baseline. --full: 10^5 and 10^6 nodes, more and longer samples.
// --run=JOB: times one job in this process, for a profiler. --benchmark_filter selects jobs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/Forked.h"
#include "bench/Jobs.h"
#include "bench/Report.h"
#include "bench/Sample.h"
#include "bench/StackLimit.h"

namespace {

const CSettings kDefault{{100'000}, 5, 0.1, 1'000'000};
const CSettings kFull{{100'000, 1'000'000}, 7, 0.5, 4'000'000};

CSample RunAlone(const CJob& job, const CSettings& settings) {
  CSampleReporter reporter;
  RunJob(job, settings, reporter);
  return reporter.m_sample;
}

// Prints each sample as it comes, through Google Benchmark's own display (its flags apply,
// --benchmark_color among them), and returns them by job.
std::vector<std::vector<CSample>> RunRounds(const std::vector<CJob>& jobs, const CSettings& settings) {
  benchmark::BenchmarkReporter& display = *benchmark::CreateDefaultDisplayReporter();
  benchmark::BenchmarkReporter::Context context;
  context.name_field_width = 0;
  for (const CJob& job : jobs) {
    context.name_field_width = std::max(context.name_field_width, job.name.size());
  }
  display.ReportContext(context);
  std::vector<std::vector<CSample>> samples(jobs.size());
  for (auto& each : samples) {
    each.reserve(static_cast<std::size_t>(settings.rounds));
  }
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < settings.rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      const std::optional<CSample> sample = RunForked<CSample>([&] { return RunAlone(jobs[i], settings); });
      if (!sample) {
        std::fprintf(stderr, "tree_bench: no sample of %s\n", jobs[i].name.c_str());
        continue;
      }
      display.ReportRuns({ToRun(jobs[i].name, *sample)});
      if (sample->error[0] == '\0') {
        samples[i].push_back(*sample);
      }
    }
  }
  display.Finalize();
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  EnsureStackLimit(argv, 2UL << 30);
  benchmark::Initialize(&argc, argv);
  const CSettings* settings = &kDefault;
  std::string alone;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      settings = &kFull;
    } else if (std::strncmp(argv[i], "--run=", 6) == 0) {
      alone = argv[i] + 6;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const std::vector<CJob> jobs = MakeJobs(*settings, benchmark::GetBenchmarkFilter());
  if (!alone.empty()) {
    const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const CJob& each) { return each.name == alone; });
    if (job == jobs.end()) {
      std::fprintf(stderr, "tree_bench: no job %s\n", alone.c_str());
      return 1;
    }
    RunJob(*job, *settings, *benchmark::CreateDefaultDisplayReporter());
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::vector<CSample>> samples = RunRounds(jobs, *settings);
  PrintRatios(*settings, jobs, samples);
  PrintAllocations(*settings, jobs, samples);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("\n%zu jobs, %d rounds, %.0f s\n", jobs.size(), settings->rounds, elapsed.count());
  return 0;
}
