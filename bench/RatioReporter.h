#pragma once

// A console reporter that, at the end, prints each walk's median time per node and its ratio
// to the baseline of its group (same shape and size) measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // `name` belongs to `group`; one benchmark of each group is its baseline.
  static void Declare(const std::string& name, const std::string& group, bool baseline) {
    Entries().push_back({name, group, baseline});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        const auto items = run.counters.find("items_per_second");
        if (items != run.counters.end() && items->second.value > 0) {
          m_nsPerNode[run.run_name.str()] = 1e9 / items->second.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::map<std::string, double> baseline;
    for (const Entry& entry : Entries()) {
      if (entry.baseline && m_nsPerNode.count(entry.name) != 0) {
        baseline[entry.group] = m_nsPerNode.at(entry.name);
      }
    }
    std::printf("\n%-52s %12s %10s\n", "walk (median of the repetitions)", "ns per node", "ratio");
    for (const Entry& entry : Entries()) {
      const auto found = m_nsPerNode.find(entry.name);
      if (found == m_nsPerNode.end()) {
        continue;
      }
      const auto base = baseline.find(entry.group);
      const double ratio = base == baseline.end() ? 0.0 : found->second / base->second;
      std::printf("%-52s %12.2f %10.2f\n", entry.name.c_str(), found->second, ratio);
    }
  }

 private:
  struct Entry {
    std::string name;
    std::string group;
    bool baseline;
  };
  static std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
  }

  std::map<std::string, double> m_nsPerNode;
};
