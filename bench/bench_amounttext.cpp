// One million amounts with two decimals written with thousands grouping
// (FormatNumberText) and read back (ParseNumberText), against Qt's Polish locale
// writing (toString with 'f' and 2) and reading (toDouble) the same values.
#include "bench/support.h"
#include "calc/text/numbertext.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kAmounts = 1000000;
constexpr QChar kDecimal(u',');
constexpr QChar kThousand(0x00A0);

const std::vector<double>& Amounts()
{
    static const std::vector<double> amounts = [] {
        std::mt19937_64 random(20261216);
        // Whole grosze up to a hundred million złoty, both signs, small ones often.
        std::uniform_int_distribution<int64_t> grosze(-10'000'000'000LL, 10'000'000'000LL);
        std::uniform_int_distribution<int> digits(0, 10);
        std::vector<double> v;
        v.reserve(kAmounts);
        for (int i = 0; i < kAmounts; ++i) {
            const int64_t g = grosze(random) / int64_t(std::pow(10.0, digits(random)));
            v.push_back(double(g) / 100.0);
        }
        return v;
    }();
    return amounts;
}

// The grosze of every amount read back, summed, so both sides can be compared.
int64_t OurPass()
{
    int64_t sum = 0;
    for (double v : Amounts()) {
        const QString text = calc::FormatNumberText(0, 2, kDecimal, v, kThousand, false);
        int error = 0;
        bool dash = false;
        const calc::Extended back = calc::ParseNumberText(text, error, kDecimal, kThousand, dash);
        sum += std::llround(double(back) * 100.0) + error;
    }
    return sum;
}

int64_t ReferencePass()
{
    const QLocale polish(QLocale::Polish);
    int64_t sum = 0;
    for (double v : Amounts()) {
        const QString text = polish.toString(v, 'f', 2);
        bool ok = false;
        const double back = polish.toDouble(text, &ok);
        sum += std::llround(back * 100.0) + (ok ? 0 : 1);
    }
    return sum;
}

// Both sides read back the same numbers. Their texts differ in places: Qt's Polish
// locale leaves four-digit whole parts ungrouped (and mis-groups some negative
// amounts), which the engine's text does not copy.
bool SidesAgree()
{
    const QLocale polish(QLocale::Polish);
    for (size_t i = 0; i < Amounts().size(); i += 97) {
        const double v = Amounts()[i];
        int error = 0;
        bool dash = false;
        const calc::Extended ours = calc::ParseNumberText(calc::FormatNumberText(0, 2, kDecimal, v, kThousand, false),
                                                          error, kDecimal, kThousand, dash);
        bool ok = false;
        const double theirs = polish.toDouble(polish.toString(v, 'f', 2), &ok);
        if (error != 0 || !ok || double(ours) != theirs || theirs != v) {
            std::fprintf(stderr, "amounttext: %.2f read back as %.17g and %.17g\n", v, double(ours), theirs);
            return false;
        }
    }
    return OurPass() == ReferencePass();
}

void BM_AmountText_Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OurPass());
}

void BM_AmountText_QLocale(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferencePass());
}

} // namespace

int main(int argc, char** argv)
{
    if (!SidesAgree()) {
        std::fprintf(stderr, "amounttext: the two passes disagree\n");
        return EXIT_FAILURE;
    }
    bench::Steady(benchmark::RegisterBenchmark("BM_AmountText_Ours", BM_AmountText_Ours), 3);
    bench::Steady(benchmark::RegisterBenchmark("BM_AmountText_QLocale", BM_AmountText_QLocale), 3);
    bench::AddRatio("amounttext", "BM_AmountText_Ours", "BM_AmountText_QLocale");
    return bench::RunAndReport(argc, argv);
}
