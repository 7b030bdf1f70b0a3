#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace bench {

// Runs the registered benchmarks, then prints "RATIO <name> <ours/reference>" for each
// pair registered with AddRatio, from the median times of the same run: CPU time, or
// real time for a benchmark that declares UseRealTime (or manual time). Started
// plainly, every benchmark runs kDefaultRepetitions repetitions (a flag or a
// benchmark's own Repetitions() overrides that).
int RunAndReport(int argc, char** argv);

constexpr int kDefaultRepetitions = 5;

// Declares that benchmark `ours` is compared with benchmark `reference` under `name`.
void AddRatio(const std::string& name, const std::string& ours, const std::string& reference);

// A benchmark whose single run takes long enough that Google Benchmark would pick its
// iteration count from the first, cold run: a fixed count instead. The benchmark warms
// up itself (WarmUpOnce), since this version of the library cannot warm up a
// benchmark whose count is fixed.
benchmark::internal::Benchmark* Steady(benchmark::internal::Benchmark* b, int iterations);

// Runs f the first time it is called for `flag`, outside any measurement.
template <class F>
void WarmUpOnce(bool& flag, F&& f)
{
    if (!flag) {
        flag = true;
        f();
    }
}

// Median CPU time in seconds of `runs` calls of f (after one call not counted).
double MedianSeconds(const std::function<void()>& f, int runs);

// The median wall time in milliseconds of `runs` calls of f (what a user waits for: the
// paint and the event loop's work count too). The caller warms up and checks first.
double MedianWallMs(const std::function<void()>& f, int runs);

// Prints "SCALING <name> <t10/(10*t1)>": 1.0 is linear; quadratic work gives about 10.
void PrintScaling(const std::string& name, double t1, double t10);

// The process's peak resident size in bytes (Linux), 0 when it cannot be read.
long long PeakResidentBytes();

} // namespace bench
