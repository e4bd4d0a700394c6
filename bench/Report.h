// SPDX-License-Identifier: MIT
#pragma once

// The tables printed at the end of a run: each library operation as a ratio to its pointer
// tree baseline, the allocations of a build, and the verdict on each target (Targets.h).

#include <vector>

#include "bench/Jobs.h"
#include "bench/Sample.h"

// samples[i] holds the samples of jobs[i].
void PrintRatios(const CSettings& settings, const std::vector<CJob>& jobs,
                 const std::vector<std::vector<CSample>>& samples);
void PrintAllocations(const CSettings& settings, const std::vector<CJob>& jobs,
                      const std::vector<std::vector<CSample>>& samples);
void PrintTargetVerdicts(const CSettings& settings, const std::vector<CJob>& jobs,
                         const std::vector<std::vector<CSample>>& samples);
