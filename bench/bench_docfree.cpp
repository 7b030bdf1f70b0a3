// Freeing a filled document's values: "SCALING docfree" compares freeing 1,000,000
// values with freeing 100,000 (1.0 is linear); "SCALING docfree_plaindelete" the same
// for deleting those values from a plain vector, the floor set by the allocator and the
// caches. There is no outside reference for the model's own lists, so no ratio.
#include "bench/support.h"
#include "model/older/filleddata.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace model;

std::unique_ptr<TVKD2DataList> Filled(int n)
{
    // In shuffled order: sorted symbols would hide a list that keeps itself sorted.
    std::vector<int> numbers(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        numbers[size_t(i)] = i;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(20261217));
    auto list = std::make_unique<TVKD2DataList>();
    for (int number : numbers) {
        auto* value = new TVKD2CustomFieldData;
        value->SetSymbol(QStringLiteral("P_%1").arg(number, 7, 10, QLatin1Char('0')));
        list->Add(value);
    }
    return list;
}

// Median CPU seconds of freeing a list of n values (filling it is not counted); with
// plain, the same values deleted from a vector, which is what freeing costs at least.
double FreeSeconds(int n, int runs, bool plain = false)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto list = Filled(n);
        std::vector<TVKD2CustomFieldData*> values;
        if (plain) {
            for (int v = 0; v < n; ++v) {
                values.push_back(list->Items(v));
                BasicAddRef(values.back());
            }
            list.reset();
        }
        const std::clock_t start = std::clock();
        if (plain) {
            for (auto it = values.rbegin(); it != values.rend(); ++it)
                BasicRelease(*it, true);
        } else {
            list.reset();
        }
        times.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int, char**)
{
    // The allocator keeps what is freed, so that neither size pays for giving memory
    // back to the system (see bench_stringlist).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    FreeSeconds(100000, 1);
    const double t1 = FreeSeconds(100000, 5);
    const double t10 = FreeSeconds(1000000, 3);
    bench::PrintScaling("docfree", t1, t10);
    // What the allocator and the caches make of freeing ten times as many objects.
    bench::PrintScaling("docfree_plaindelete", FreeSeconds(100000, 5, true), FreeSeconds(1000000, 3, true));
    return 0;
}
