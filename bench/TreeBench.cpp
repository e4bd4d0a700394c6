// SPDX-License-Identifier: MIT
// tree_bench [--full] [--run=JOB] [--samples=FILE] [Google Benchmark flags]: times each
// operation of the library and of the pointer tree (Operations.cpp) on every shape, each
// sample of each job in a fresh process, in a new random order every round, and prints each
// library operation as a ratio to its pointer-tree baseline, then the verdict on each target
// (Targets.cpp). --full: 10^5 and 10^6 nodes, more and longer samples. --samples=FILE: where
// every sample's row goes (default: samples.txt beside this program; - for the standard
// output). --run=JOB: times one job in this process, for a profiler. --benchmark_filter
// selects jobs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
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

// Where every sample's row goes: the file named, or samples.txt beside this program (under
// build/ for make bench), named as the user can reach it from here.
std::string SamplesPath(const std::string& named) {
  if (!named.empty()) {
    return named;
  }
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path path = (error ? std::filesystem::path(".") : self.parent_path()) / "samples.txt";
  const std::filesystem::path near = std::filesystem::proximate(path, error);
  return (error ? path : near).string();
}

// Google Benchmark's context (the machine, its load, its warnings) goes to the samples file
// before the rows. Its warning that its own library was built as DEBUG is Debian's build of
// libbenchmark, which nobody here can change: one line of ours says so, instead of the
// warning; any other warning is repeated as it is.
void ReportContext(benchmark::BenchmarkReporter& display, const benchmark::BenchmarkReporter::Context& context,
                   std::ostream& samples) {
  std::ostringstream text;
  display.SetErrorStream(&text);
  display.ReportContext(context);
  display.SetErrorStream(&samples);
  samples << text.str();
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("built as DEBUG") != std::string::npos) {
      std::printf("(Google Benchmark's library here is Debian's debug build; it starts and stops the timer, "
                  "and the code timed is ours, optimised.)\n");
    } else if (line.find("WARNING") != std::string::npos) {
      std::printf("%s\n", line.c_str());
    }
  }
}

std::string LoadAverage() {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) {
    return "unknown";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.1f, %.1f, %.1f", load[0], load[1], load[2]);
  return text;
}

// Writes each sample's row as it comes to `samples`, through Google Benchmark's own console
// display, and a line a round here; returns the samples by job.
std::vector<std::vector<CSample>> RunRounds(const std::vector<CJob>& jobs, const CSettings& settings,
                                            std::ostream& samplesOut) {
  // On the standard output the display is the one Google Benchmark's flags choose
  // (--benchmark_color among them); in a file, plain columns.
  benchmark::ConsoleReporter plain(benchmark::ConsoleReporter::OO_Tabular);
  plain.SetOutputStream(&samplesOut);
  benchmark::BenchmarkReporter& display =
      &samplesOut == &std::cout ? *benchmark::CreateDefaultDisplayReporter() : plain;
  benchmark::BenchmarkReporter::Context context;
  context.name_field_width = 0;
  for (const CJob& job : jobs) {
    context.name_field_width = std::max(context.name_field_width, job.name.size());
  }
  ReportContext(display, context, samplesOut);
  const auto start = std::chrono::steady_clock::now();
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
    samplesOut.flush();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("round %d of %d done, %.0f s; load average %s\n", round + 1, settings.rounds, elapsed.count(),
                LoadAverage().c_str());
    std::fflush(stdout);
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
  std::string samplesNamed;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      settings = &kFull;
    } else if (std::strncmp(argv[i], "--run=", 6) == 0) {
      alone = argv[i] + 6;
    } else if (std::strncmp(argv[i], "--samples=", 10) == 0) {
      samplesNamed = argv[i] + 10;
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
  const std::string samplesPath = SamplesPath(samplesNamed);
  std::ofstream samplesFile;
  if (samplesPath != "-") {
    samplesFile.open(samplesPath);
    if (!samplesFile) {
      std::fprintf(stderr, "tree_bench: cannot write %s\n", samplesPath.c_str());
      return 1;
    }
  }
  std::ostream& samplesOut = samplesPath == "-" ? std::cout : samplesFile;
  const std::string loadBefore = LoadAverage();
  std::printf("tree_bench: %zu jobs, %d rounds; every sample's row goes to %s\n", jobs.size(), settings->rounds,
              samplesPath == "-" ? "the standard output" : samplesPath.c_str());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::vector<CSample>> samples = RunRounds(jobs, *settings, samplesOut);
  PrintRatios(*settings, jobs, samples);
  PrintAllocations(*settings, jobs, samples);
  PrintTargetVerdicts(*settings, jobs, samples);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("\n%zu jobs, %d rounds, %.0f s; load average %s at the start, %s at the end; every sample in %s\n",
              jobs.size(), settings->rounds, elapsed.count(), loadBefore.c_str(), LoadAverage().c_str(),
              samplesPath == "-" ? "the output above" : samplesPath.c_str());
  return 0;
}
