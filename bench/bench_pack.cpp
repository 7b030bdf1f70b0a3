// Packing and unpacking 200 KB of Polish text against zlib's compress2/uncompress on
// the same UTF-16LE bytes.
#include "bench/support.h"
#include "core/text/packedstring.h"

#include <QString>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Words in a reproducible random order, so that the text compresses like prose and not
// like one repeated sentence.
QString PolishText(qsizetype bytes)
{
    static const char16_t* const words[] = {
        u"zeznanie", u"podatnik",   u"przychód",    u"koszty",    u"uzyskania", u"dochód",    u"strata",
        u"ulga",     u"odliczenie", u"składka",     u"zdrowotna", u"społeczna", u"małżonek",  u"dziecko",
        u"urząd",    u"skarbowy",   u"rozliczenie", u"roczne",    u"zaliczka",  u"należny",   u"podatek",
        u"kwota",    u"złotych",    u"groszy",      u"część",     u"pozycja",   u"załącznik", u"wierzyciel",
        u"żółty",    u"gęś",        u"jaźń",        u"źródło",    u"ślązak",    u"niż",       u"też",
        u"więc",     u"się",        u"że",          u"oraz",      u"albo",      u"w",         u"z",
        u"na",       u"do",         u"od",          u"po",        u"dla",       u"przez",     u"który",
    };
    constexpr int wordCount = int(sizeof words / sizeof *words);
    QString text;
    uint32_t seed = 12345;
    int sentence = 0;
    // A QString's size counts 16-bit units, hence the doubling: 204,800 bytes are reached at
    // 102,400 units.
    while (text.size() * 2 < bytes) {
        // Unsigned overflow wraps modulo 2^32, so the fixed seed yields the same text in every
        // run.
        seed = seed * 1103515245u + 12345u;
        // The word is chosen from the upper bits, since the low bits of such a generator repeat in
        // short cycles.
        text += QString::fromUtf16(words[(seed >> 16) % wordCount]);
        // After every twelfth word an amount and a line end replace the space: a seed of 12345678
        // gives "45678,78 zł.".
        if (++sentence % 12 == 0)
            text += QStringLiteral(" %1,%2 zł.\r\n").arg(seed % 100000).arg(seed % 100, 2, 10, QLatin1Char('0'));
        else
            text += u' ';
    }
    // The last addition may overshoot, so the text is cut to the exact length, if need be within a
    // word.
    text.truncate(bytes / 2);
    return text;
}

const QString& Text()
{
    // Built at the first call, which both benchmarks make before their timed loops, so they share
    // one text and its making is not measured.
    static const QString text = PolishText(200 * 1024);
    return text;
}

void BM_PackUnpack(benchmark::State& state)
{
    const QString& text = Text();
    for (auto _ : state) {
        const QByteArray packed = core::PackString(text, false);
        const QString back = core::UnpackString(packed, false);
        benchmark::DoNotOptimize(back.constData());
        // The comparison is timed here and in the zlib benchmark alike, so it weighs on both sides
        // of the ratio.
        if (back != text)
            state.SkipWithError("round trip failed");
    }
}

void BM_ZlibCompressUncompress(benchmark::State& state)
{
    const QString& text = Text();
    // This points into the static text's own storage, which stays valid and unchanged through the
    // loop.
    const auto* bytes = reinterpret_cast<const Bytef*>(text.utf16());
    const uLong size = uLong(text.size()) * 2;
    for (auto _ : state) {
        std::vector<Bytef> packed(compressBound(size));
        // An in-out value: the buffer's capacity going in, the packed length coming out, which
        // uncompress then needs.
        uLongf packedSize = uLongf(packed.size());
        compress2(packed.data(), &packedSize, bytes, size, Z_BEST_COMPRESSION);
        std::vector<Bytef> back(size);
        uLongf backSize = size;
        uncompress(back.data(), &backSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(back.data());
        if (backSize != size || std::memcmp(back.data(), bytes, size) != 0)
            state.SkipWithError("round trip failed");
    }
}

BENCHMARK(BM_PackUnpack)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);
BENCHMARK(BM_ZlibCompressUncompress)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    // The names are plain strings and must match the functions registered above.
    bench::AddRatio("pack", "BM_PackUnpack", "BM_ZlibCompressUncompress");
    return bench::RunAndReport(argc, argv);
}
