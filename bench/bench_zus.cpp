// "SCALING zus": OblSkladkeZUS on a contribution table of 50,000 items against one of
// 5,000, per call (1.0: a call does not depend on the table's size). The table is read
// and indexed by the first call; the 500 measured calls ask for rates, shares and
// amounts of every kind, for the general items and for persons.
#include "bench/support.h"
#include "calc/taxscale/taxscale.h"
#include "core/startup.h"

#include <QString>
#include <cstdio>

namespace {

class Streams : public calc::ITaxStreams
{
public:
    QString zus;
    QString DataStreamText(const QString& symbol, int maxLen) override
    {
        return symbol == u"PL_ZUS" ? zus.left(maxLen) : QString();
    }
    uint64_t DataStreamsVersion() override { return 1; }
    void AddModuleError(const QString&) override { }
};

const char* const kCodes[] = {"Emer", "Rent", "Chor", "Wyp", "FP", "FGSP", "Zdr"};
const char* const kParties[] = {"U", "P", "B", "F", "K"};

// count items: per person (numbered from 1) and month, a rate and a share of a kind.
QString Table(int count)
{
    QStringList items;
    for (int i = 0; items.size() < count; ++i) {
        const int person = i / 40;
        const QString date = QStringLiteral("%1_%2").arg(2000 + (i % 40) / 12).arg((i % 12) + 1, 2, 10, QChar(u'0'));
        const QString code = QLatin1String(kCodes[i % 7]);
        const QString who = person == 0 ? QString() : QString::number(person) + u'/';
        items << who + QStringLiteral("St") + code + u'_' + date + QStringLiteral("=19.52");
        items << who + code + QLatin1String(kParties[i % 5]) + u'_' + date + QStringLiteral("=50");
    }
    return items.join(u',');
}

double SecondsPerCall(int items)
{
    Streams streams;
    streams.zus = Table(items);
    calc::TTaxAndContributions calc(streams);
    constexpr int kCalls = 500;
    long double sum = 0;
    const double seconds = bench::MedianSeconds(
        [&] {
            for (int i = 0; i < kCalls; ++i)
                sum += calc.OblSkladkeZUS(1000, uint16_t(2000 + i % 4), uint16_t(i % 12 + 1),
                                          interfaces::TRodzUbezpZUS(i % 7), interfaces::TWynikZUS(i % 11),
                                          uint16_t(i % 3 == 0 ? 0 : i % 100 + 1));
        },
        9);
    if (sum <= 0)
        std::fprintf(stderr, "no contribution found\n");
    return seconds / kCalls;
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    {
        const double t1 = SecondsPerCall(5000);
        const double t2 = SecondsPerCall(50000);
        std::printf("OblSkladkeZUS: %.2f us (5,000 items), %.2f us (50,000 items)\n", t1 * 1e6, t2 * 1e6);
        std::printf("SCALING zus %.3f\n", t2 / t1);
        std::fflush(stdout);
    }
    core::ShutDownCore();
    return 0;
}
