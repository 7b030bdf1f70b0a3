// Loading lines into a sorted string list (the runtime's list with duplicates
// accepted, case-insensitive) against splitting the same text into strings and
// sorting them with the same comparison (std::stable_sort); both lists are checked
// to hold the same strings in the same order. SCALING: the sorted load of ten times
// the lines.
#include "bench/support.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <vector>

namespace {

// Names as the lists of the program hold them: symbols with Polish words, some
// repeated in another letter case.
QString Lines(int count)
{
    static const char16_t* const words[] = {u"Kwota", u"podatek", u"Łódź",   u"należność", u"Wartość",
                                            u"opis",  u"źródło",  u"Ślązak", u"zaliczka",  u"ulga"};
    QString text;
    uint32_t seed = 2024;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        QString word = QString::fromUtf16(words[(seed >> 16) % 10]);
        if (seed & 0x100)
            word = word.toUpper();
        text += word + QString::number((seed >> 8) % 100000) + u'=' + QString::number(i) + QStringLiteral("\r\n");
    }
    return text;
}

const QString& Text()
{
    static const QString text = Lines(20000);
    return text;
}

void LoadSorted(platform::TStringList& list, const QString& text)
{
    list.Clear();
    list.SetSorted(true);
    list.SetDuplicates(platform::TDuplicates::dupAccept);
    list.SetText(text);
}

// The same order the list keeps: equal strings with the one added last first.
QStringList SortPlain(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    std::reverse(lines.begin(), lines.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; });
    return lines;
}

void BM_SortedLoad_Ours(benchmark::State& state)
{
    platform::TStringList list;
    static bool warm = false;
    bench::WarmUpOnce(warm, [&] { LoadSorted(list, Text()); });
    for (auto _ : state)
        LoadSorted(list, Text());
    if (list.ToStringArray() != SortPlain(Text()))
        state.SkipWithError("the sorted list differs from the reference");
}

void BM_SortedLoad_Sort(benchmark::State& state)
{
    static bool warm = false;
    bench::WarmUpOnce(warm, [] { SortPlain(Text()); });
    for (auto _ : state) {
        QStringList lines = SortPlain(Text());
        benchmark::DoNotOptimize(lines.data());
    }
}

void ReportScaling()
{
    // The allocator keeps what the loads free between repetitions. Otherwise the
    // larger load gives its memory back to the system after every run and faults it
    // in again (on a virtual machine that costs several times the load itself), while
    // the smaller one reuses its memory: the figure would measure that, not the load.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const QString small = Lines(20000);
    const QString large = Lines(200000);
    platform::TStringList list;
    const double t1 = bench::MedianSeconds([&] { LoadSorted(list, small); }, 5);
    const double t10 = bench::MedianSeconds([&] { LoadSorted(list, large); }, 3);
    bench::PrintScaling("stringlist", t1, t10);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Steady(benchmark::RegisterBenchmark("BM_SortedLoad_Ours", BM_SortedLoad_Ours), 5);
    bench::Steady(benchmark::RegisterBenchmark("BM_SortedLoad_Sort", BM_SortedLoad_Sort), 5);
    bench::AddRatio("stringlist", "BM_SortedLoad_Ours", "BM_SortedLoad_Sort");
    const int result = bench::RunAndReport(argc, argv);
    ReportScaling();
    return result;
}
