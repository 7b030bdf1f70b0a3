// One million amounts with two decimals written with thousands grouping
// (FormatNumberText) and read back (ParseNumberText), against the fastest standard
// way to the same texts: std::to_chars with two fixed decimals, grouped by hand into a
// QString, and read back by std::from_chars after the separators are taken out. Both
// sides must write the same texts and read back the same numbers.
#include "bench/support.h"
#include "calc/text/numbertext.h"

#include <QString>
#include <charconv>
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

// The amount as the engine writes it: two fixed decimals after a comma, the whole
// part grouped by threes with a no-break space, a leading minus.
QString ReferenceText(double v)
{
    char plain[48];
    const auto written = std::to_chars(plain, plain + sizeof plain, v, std::chars_format::fixed, 2);
    const char* p = plain;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* point = written.ptr - 3;
    const int whole = int(point - p);
    QChar out[64];
    int n = 0;
    if (negative)
        out[n++] = u'-';
    for (int i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0)
            out[n++] = kThousand;
        out[n++] = QLatin1Char(p[i]);
    }
    out[n++] = kDecimal;
    out[n++] = QLatin1Char(point[1]);
    out[n++] = QLatin1Char(point[2]);
    return QString(out, n);
}

// The separators taken out, the rest read by std::from_chars; false for a text that
// is no number.
bool ReferenceRead(const QString& text, double& value)
{
    char plain[64];
    int n = 0;
    for (const QChar c : text) {
        if (c == kThousand)
            continue;
        if (n == int(sizeof plain))
            return false;
        plain[n++] = c == kDecimal ? '.' : char(c.unicode() < 0x80 ? c.unicode() : '?');
    }
    const auto read = std::from_chars(plain, plain + n, value);
    return read.ec == std::errc() && read.ptr == plain + n;
}

int64_t ReferencePass()
{
    int64_t sum = 0;
    for (double v : Amounts()) {
        const QString text = ReferenceText(v);
        double back = 0;
        const bool ok = ReferenceRead(text, back);
        sum += std::llround(back * 100.0) + (ok ? 0 : 1);
    }
    return sum;
}

// Both sides write the same texts and read back the same numbers.
bool SidesAgree()
{
    for (size_t i = 0; i < Amounts().size(); i += 7) {
        const double v = Amounts()[i];
        const QString ourText = calc::FormatNumberText(0, 2, kDecimal, v, kThousand, false);
        const QString theirText = ReferenceText(v);
        int error = 0;
        bool dash = false;
        const calc::Extended ours = calc::ParseNumberText(ourText, error, kDecimal, kThousand, dash);
        double theirs = 0;
        const bool ok = ReferenceRead(theirText, theirs);
        if (ourText != theirText || error != 0 || !ok || double(ours) != theirs || theirs != v) {
            std::fprintf(stderr, "amounttext: %.2f written as \"%s\" and \"%s\", read back as %.17g and %.17g\n", v,
                         ourText.toUtf8().constData(), theirText.toUtf8().constData(), double(ours), theirs);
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

void BM_AmountText_ToChars(benchmark::State& state)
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
    bench::Steady(benchmark::RegisterBenchmark("BM_AmountText_ToChars", BM_AmountText_ToChars), 3);
    bench::AddRatio("amounttext", "BM_AmountText_Ours", "BM_AmountText_ToChars");
    return bench::RunAndReport(argc, argv);
}
