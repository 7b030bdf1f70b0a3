#include "bench/support.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Ratio
{
    std::string name, ours, reference;
};

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

// Collects per-repetition times so the ratio uses medians, which a loaded machine
// disturbs less than means. CPU time by default: such a benchmark runs on one thread,
// and on a machine busy with other work its wall time measures the other work as much
// as its own. A benchmark that declares real (or manual) time does its work on other
// threads or processes, which the main thread's CPU time does not see: real time.
class Collector : public benchmark::ConsoleReporter
{
public:
    // Plain text: the RATIO lines are read by scripts, so no colour codes.
    Collector() : ConsoleReporter(OO_None) { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const bool real = !run.run_name.time_type.empty(); // "real_time" or "manual_time"
            times_[run.run_name.function_name].push_back(real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Median(const std::string& name) const
    {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

bool HasFlag(int argc, char** argv, const char* prefix)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

void AddRatio(const std::string& name, const std::string& ours, const std::string& reference)
{
    Ratios().push_back({name, ours, reference});
}

benchmark::internal::Benchmark* Steady(benchmark::internal::Benchmark* b, int iterations)
{
    return b->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

double MedianSeconds(const std::function<void()>& f, int runs)
{
    f();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::clock_t start = std::clock(); // CPU time, as the ratios
        f();
        times.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double MedianWallMs(const std::function<void()>& f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintScaling(const std::string& name, double t1, double t10)
{
    std::printf("SCALING %s %.3f\n", name.c_str(), t10 / (10 * t1));
    std::fflush(stdout);
}

int RunAndReport(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (const Ratio& r : Ratios()) {
        double ours = collector.Median(r.ours);
        double ref = collector.Median(r.reference);
        if (ours > 0 && ref > 0)
            std::printf("RATIO %s %.3f\n", r.name.c_str(), ours / ref);
        else
            std::printf("RATIO %s n/a\n", r.name.c_str());
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

long long PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

} // namespace bench
