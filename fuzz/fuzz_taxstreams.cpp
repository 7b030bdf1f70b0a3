// The tax-scale and contribution streams (PL_PITScale<year>, PL_PITScaleFrom1992,
// PL_ZUS): any stream text is read by the calculations the modules call; they never
// raise (they are called across the module boundary), give the same answer when asked
// again, and a scale or table read once answers as one read afresh.
#include "fuzz_support.h"

#include "calc/taxscale/taxscale.h"

#include <cmath>

namespace {

class FuzzTaxStreams : public calc::ITaxStreams
{
public:
    QString Symbol; // the stream that holds the text
    QString Text;
    uint64_t Version = 1;

    QString DataStreamText(const QString& symbol, int maxLen) override
    {
        return symbol == Symbol ? Text.left(maxLen) : QString();
    }
    uint64_t DataStreamsVersion() override { return Version; }
    void AddModuleError(const QString&) override { }
};

bool FuzzSameNumber(long double a, long double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size < 3)
        return 0;
    const uint16_t year = uint16_t(1990 + data[1] % 50);
    FuzzTaxStreams streams;
    switch (data[0] % 3) {
    case 0:
        streams.Symbol = QStringLiteral("PL_PITScale") + QString::number(year);
        break;
    case 1:
        streams.Symbol = QStringLiteral("PL_PITScaleFrom1992");
        break;
    default:
        streams.Symbol = QStringLiteral("PL_ZUS");
        break;
    }
    streams.Text = fuzz::Text(data + 2, size - 2);
    const long double bases[] = {0.0L, 1.0L, 12345.67L, 85528.0L, 1e9L, -500.0L};

    calc::TTaxAndContributions kept(streams);
    for (const long double base : bases) {
        uint8_t first = 9;
        const long double tax = kept.OblPodDoch(base, year, first);
        FUZZ_CHECK(first <= 1);
        uint8_t again = 9;
        FUZZ_CHECK(FuzzSameNumber(kept.OblPodDoch(base, year, again), tax) && again == first);
        calc::TTaxAndContributions fresh(streams);
        uint8_t freshResult = 9;
        FUZZ_CHECK(FuzzSameNumber(fresh.OblPodDoch(base, year, freshResult), tax) && freshResult == first);

        for (int kind = 0; kind <= interfaces::uZdrowotne; ++kind) {
            const auto rodz = interfaces::TRodzUbezpZUS(kind);
            const auto typ = interfaces::TWynikZUS(data[size - 1] % 11);
            const uint16_t month = uint16_t(1 + data[1] % 12);
            const long double zus = kept.OblSkladkeZUS(base, year, month, rodz, typ, uint16_t(data[0] % 3));
            FUZZ_CHECK(FuzzSameNumber(fresh.OblSkladkeZUS(base, year, month, rodz, typ, uint16_t(data[0] % 3)), zus));
        }
    }
    return 0;
}
