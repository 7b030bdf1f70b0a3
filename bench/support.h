#pragma once

#include <benchmark/benchmark.h>
#include <string>

namespace bench {

// Runs the registered benchmarks, then prints "RATIO <name> <ours/reference>" for each
// pair registered with AddRatio, from the median real times of the same run.
int RunAndReport(int argc, char** argv);

// Declares that benchmark `ours` is compared with benchmark `reference` under `name`.
void AddRatio(const std::string& name, const std::string& ours, const std::string& reference);

} // namespace bench
