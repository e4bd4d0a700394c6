// SPDX-License-Identifier: MIT
#pragma once

// One timed run, as a child process hands it to the parent: plain bytes, since both ends are
// the same program. The parent rebuilds Google Benchmark's run from it, to print it.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

struct CSample {
  struct CCounter {
    std::array<char, 24> name;
    double value;
    benchmark::Counter::Flags flags;
  };

  std::int64_t iterations = 0;
  double realSeconds = 0;  // over all the iterations
  double cpuSeconds = 0;
  std::array<CCounter, 4> counters{};
  std::size_t counterCount = 0;
  std::array<char, 160> error{};  // empty: none
};

inline CSample ToSample(const benchmark::BenchmarkReporter::Run& run) {
  CSample sample;
  sample.iterations = run.iterations;
  sample.realSeconds = run.real_accumulated_time;
  sample.cpuSeconds = run.cpu_accumulated_time;
  for (const auto& [name, counter] : run.counters) {
    if (sample.counterCount == sample.counters.size()) {
      break;
    }
    CSample::CCounter& copy = sample.counters[sample.counterCount++];
    std::strncpy(copy.name.data(), name.c_str(), copy.name.size() - 1);
    copy.value = counter.value;
    copy.flags = counter.flags;
  }
  if (run.error_occurred) {
    std::strncpy(sample.error.data(), run.error_message.c_str(), sample.error.size() - 1);
  }
  return sample;
}

inline benchmark::BenchmarkReporter::Run ToRun(const std::string& name, const CSample& sample) {
  benchmark::BenchmarkReporter::Run run;
  run.run_name.function_name = name;
  run.family_index = 0;
  run.per_family_instance_index = 0;
  run.iterations = sample.iterations;
  run.repetition_index = 0;
  run.repetitions = 1;
  run.time_unit = benchmark::kMillisecond;
  run.real_accumulated_time = sample.realSeconds;
  run.cpu_accumulated_time = sample.cpuSeconds;
  for (std::size_t i = 0; i < sample.counterCount; ++i) {
    const CSample::CCounter& counter = sample.counters[i];
    run.counters[counter.name.data()] = benchmark::Counter(counter.value, counter.flags);
  }
  run.error_occurred = sample.error[0] != '\0';
  run.error_message = sample.error.data();
  return run;
}

// Reads a counter back; zero when the run has none of that name.
inline double CounterOf(const CSample& sample, const std::string& name) {
  for (std::size_t i = 0; i < sample.counterCount; ++i) {
    if (name == sample.counters[i].name.data()) {
      return sample.counters[i].value;
    }
  }
  return 0;
}

// Keeps the first timed run of the process (there is one) and prints nothing.
class CSampleReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !m_done) {
        m_sample = ToSample(run);
        m_done = true;
      }
    }
  }

  CSample m_sample;
  bool m_done = false;
};
