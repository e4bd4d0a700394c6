// SPDX-License-Identifier: MIT
#include "bench/Report.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "bench/Targets.h"

namespace {

// Turns the samples of a run into the closing tables. NsPerNode divides a sample's CPU time by its
// iterations and by the tree's size, so 0.5 s over 1000 iterations of 100000 nodes is 5 ns.
// CFastest keeps the least such time under each job's name, and the ratio table and the target
// verdicts look their figures up there by name, while the allocation table reads the counters of
// one sample directly. In all of them samples[i] must belong to jobs[i].
double NsPerNode(const CSample& sample, std::size_t size) {
  return sample.cpuSeconds * 1e9 / static_cast<double>(sample.iterations) / static_cast<double>(size);
}

// The fastest CPU time per node of each job that has samples, by name. On a shared machine a
// sample is slowed, never sped up, by the other tenants (up to twice, when one shares the
// core or the cache), so the fastest is the least disturbed figure; a median can land on
// either side of that factor of two.
class CFastest {
 public:
  CFastest(const std::vector<CJob>& jobs, const std::vector<std::vector<CSample>>& samples) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      for (const CSample& sample : samples[i]) {
        const double time = NsPerNode(sample, jobs[i].size);
        // emplace leaves an existing entry alone and returns it, so times of 12, 9 and 10 store
        // 12, lower it to 9 and keep 9. A job without samples gets no entry.
        const auto [at, added] = m_nsPerNode.emplace(jobs[i].name, time);
        if (!added && time < at->second) {
          at->second = time;
        }
      }
    }
  }

  // Unlike the map's own operator[], a lookup never inserts: an unknown name gives nullopt, which
  // callers take as not timed.
  std::optional<double> operator[](const std::string& name) const {
    const auto found = m_nsPerNode.find(name);
    return found == m_nsPerNode.end() ? std::nullopt : std::optional<double>(found->second);
  }

 private:
  std::map<std::string, double> m_nsPerNode;
};

std::string Figure(std::optional<double> value) {
  if (!value) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *value);
  return text;
}

// The result points into `samples`, so it is valid only while that vector is left unchanged. A job
// of that name with no samples is passed over, and null means that none has any.
const CSample* FirstSample(const std::vector<CJob>& jobs, const std::vector<std::vector<CSample>>& samples,
                           const std::string& name) {
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].name == name && !samples[i].empty()) {
      return &samples[i].front();
    }
  }
  return nullptr;
}

}  // namespace

namespace {

std::string Label(const COperation& operation) { return std::string(operation.contender) + " " + operation.name; }

}  // namespace

void PrintRatios(const CSettings& settings, const std::vector<CJob>& jobs,
                 const std::vector<std::vector<CSample>>& samples) {
  const CFastest fastest(jobs, samples);
  std::printf("\nEach operation against its floor, same shape and size, same run: the fastest CPU time per\n"
              "node of %d samples, each in a fresh process. Ratio: timed / floor. library: the library\n"
              "with nodes of the pointer tree's make; demo: with the demo's nodes; hardened: the library\n"
              "with its checks kept in this optimised build.\n\n",
              settings.rounds);
  std::printf("%-34s %-34s %-7s %8s %14s %14s %7s\n", "timed", "floor", "shape", "size", "timed ns/node",
              "floor ns/node", "ratio");
  for (const CComparison& comparison : Comparisons()) {
    for (EShape shape : kShapes) {
      for (std::size_t size : settings.sizes) {
        const auto timed = fastest[JobName(comparison.timed.contender, comparison.timed.name, shape, size)];
        const auto floor = fastest[JobName(comparison.baseline.contender, comparison.baseline.name, shape, size)];
        // A pair with neither side timed gets no row; with one side timed, the row stays and
        // Figure prints "-" for the missing time and for the ratio.
        if (!timed && !floor) {
          continue;
        }
        // Both times are per node at the same size, so they divide directly: 12 ns over a floor of
        // 10 ns prints 1.20.
        const auto ratio = timed && floor ? std::optional<double>(*timed / *floor) : std::nullopt;
        std::printf("%-34s %-34s %-7s %8zu %14s %14s %7s\n", Label(comparison.timed).c_str(),
                    Label(comparison.baseline).c_str(), ShapeName(shape).c_str(), size, Figure(timed).c_str(),
                    Figure(floor).c_str(), Figure(ratio).c_str());
      }
    }
  }
}

void PrintAllocations(const CSettings& settings, const std::vector<CJob>& jobs,
                      const std::vector<std::vector<CSample>>& samples) {
  bool headed = false;
  for (const char* contender : {"library", "demo", "pointer"}) {
    for (EShape shape : kShapes) {
      for (std::size_t size : settings.sizes) {
        // One sample is enough here, since the table shows counters and not times that need a best
        // of several.
        const CSample* sample = FirstSample(jobs, samples, JobName(contender, "build", shape, size));
        if (sample == nullptr) {
          continue;
        }
        // The heading waits for the first row, so a run without build samples prints nothing at
        // all.
        if (!headed) {
          std::printf("\nAllocations of one build, per node: blocks, requested bytes, malloc_usable_size bytes.\n\n");
          std::printf("%-9s %-7s %8s %8s %16s %14s\n", "tree", "shape", "size", "blocks", "requested bytes",
                      "usable bytes");
          headed = true;
        }
        std::printf("%-9s %-7s %8zu %8.2f %16.2f %14.2f\n", contender, ShapeName(shape).c_str(), size,
                    CounterOf(*sample, "blocks/node"), CounterOf(*sample, "bytes/node"),
                    CounterOf(*sample, "usable/node"));
      }
    }
  }
}

void PrintTargetVerdicts(const CSettings& settings, const std::vector<CJob>& jobs,
                         const std::vector<std::vector<CSample>>& samples) {
  const CFastest fastest(jobs, samples);
  // PrintTargets composes the job names itself, so they must match those in `jobs` exactly; a name
  // that does not comes back empty.
  PrintTargets(settings.sizes, [&](const std::string& job) { return fastest[job]; });
}
