#include "bench/support.h"

#include <algorithm>
#include <cstdio>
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

// Collects per-repetition real times so the ratio uses medians, which a loaded
// machine disturbs less than means.
class Collector : public benchmark::ConsoleReporter
{
public:
    // Plain text: the RATIO lines are read by scripts, so no colour codes.
    Collector()
        : ConsoleReporter(OO_None)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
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

} // namespace

void AddRatio(const std::string& name, const std::string& ours, const std::string& reference)
{
    Ratios().push_back({name, ours, reference});
}

int RunAndReport(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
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
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
