/*
 * Checks the calculation of progressive income tax and of social insurance contributions from
 * scales written as "name=value" texts. The first tests feed such text straight to the tax scale,
 * while the later ones go through the calculator, which fetches its texts by symbol from a stream
 * source, faked here. Tax items belong to a threshold and a year; contribution items carry the
 * year and month from which they hold and may be marked for one person. The fake counts reads and
 * carries a version number, by which the tests tell cached scales from those read again.
 */
#include "calc/taxscale/taxscale.h"

#include "platform/runtime/exception.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using calc::TTaxAndContributions;
using calc::TTecla3TaxScale;
using namespace interfaces;

// A source of texts by symbol, held in memory. Filling the map directly leaves the version as it
// is, so a text that is already cached must be changed through Set to be noticed.
class FakeStreams : public calc::ITaxStreams
{
public:
    QMap<QString, QString> streams;
    QStringList errors;
    uint64_t version = 1;
    int reads = 0;

    void Set(const QString& symbol, const QString& text)
    {
        streams[symbol] = text;
        ++version;
    }
    QString DataStreamText(const QString& symbol, int maxLen) override
    {
        ++reads;
        // An unknown symbol gives an empty text, which is how a missing stream looks to the
        // calculator.
        return streams.value(symbol).left(maxLen);
    }
    uint64_t DataStreamsVersion() override { return version; }
    void AddModuleError(const QString& text) override { errors << text; }
};

// Threshold 1 = (1000, 0, 10%), threshold 2 = (no bound, 100, 20%).
const QString kScale2023 =
    QStringLiteral("DOKWOTY_1=1000\nKWOTA_1=0\nPROC_1=10\nDOKWOTY_2=0\nKWOTA_2=100\nPROC_2=20\n");

// 500 falls under the first threshold: 0 + 10% of 500 = 50. 1500 passes the bound of 1000, so the
// second applies: 100 + 20% of the 500 above it = 200. At exactly 1000 both thresholds give 100,
// so the tax has no jump there.
TEST(TaxScale, BracketWalk)
{
    struct Case
    {
        long double base;
        long double tax;
    } cases[] = {{500, 50}, {1500, 200}, {1000, 100}, {999.99L, 99.999L}, {0.0001L, 0.00001L}};
    TTecla3TaxScale scale;
    scale.SetTecla3TaxScale(2023, kScale2023);
    for (const Case& c : cases) {
        EXPECT_NEAR(double(scale.Calculate(c.base, 2023)), double(c.tax), 1e-9) << double(c.base);
        EXPECT_EQ(scale.Status(), tds_ok);
    }
    // Another year's scale is not used in its place: the result is 0 and the status tells why.
    EXPECT_EQ(scale.Calculate(500, 2022), 0);
    EXPECT_EQ(scale.Status(), tds_NoDataForDate);
}

TEST(TaxScale, LastBoundedThresholdRunsOut)
{
    TTecla3TaxScale scale;
    // One line without a line feed inside: comma-separated items.
    scale.SetTecla3TaxScale(2024, QStringLiteral("DOKWOTY_1=1000,KWOTA_1=0,PROC_1=10\n"));
    EXPECT_EQ(scale.Tecla3TaxScale(), QStringList({"DOKWOTY_1=1000", "KWOTA_1=0", "PROC_1=10"}));
    // The only threshold ends at 1000 and no unbounded one follows, so 2000 has no bracket. The
    // failure does not stick: the next call with 100 gives 10 again.
    EXPECT_EQ(scale.Calculate(2000, 2024), 0);
    EXPECT_EQ(scale.Status(), tds_calculateError);
    EXPECT_NEAR(double(scale.Calculate(100, 2024)), 10, 1e-12);
}

TEST(TaxScale, NamesInAnyCaseUnreadableValuesAndNegativeTax)
{
    TTecla3TaxScale scale;
    // Unreadable rate reads as 0; a negative tax at the lower bound gives 0, not less.
    scale.SetTecla3TaxScale(2020, QStringLiteral("dokwoty_1=0\nkwota_1=-50\nproc_1=abc\nOTHER_1=7\n"));
    // The amount of -50 plus 0% of 10 is -50, which is raised to 0. The status stays tds_ok, so
    // neither the unreadable rate nor the unknown name counts as an error.
    EXPECT_EQ(scale.Calculate(10, 2020), 0);
    EXPECT_EQ(scale.Status(), tds_ok);
}

TEST(TaxScale, AllYearsStream)
{
    TTecla3TaxScale scale;
    // Year 0 says that the text covers many years, with each item's year as the last part of its
    // name. For 2021 only a rate is given; the missing bound counts as 0, that is no upper limit,
    // so 100 gives 17.
    scale.SetTecla3TaxScale(
        0, QStringLiteral("DOKWOTY_1_2019=0\nPROC_1_2019=18\nPROC_1_2021=17\nPROC_1_=5\nPROC_x_2022=9"));
    EXPECT_TRUE(scale.HasYear(2019));
    EXPECT_TRUE(scale.HasYear(2021));
    EXPECT_FALSE(scale.HasYear(2022)); // threshold number not a number
    EXPECT_NEAR(double(scale.Calculate(100, 2019)), 18, 1e-12);
    EXPECT_NEAR(double(scale.Calculate(100, 2021)), 17, 1e-12);
}

TEST(TaxScale, ThresholdList)
{
    calc::TProgiPodatkowe list;
    list.Add(platform::Currency::FromInt(10), platform::Currency(), 5);
    EXPECT_EQ(list.ProgPodatkowyCount(), 1);
    // Reading past the end is not an error: the list grows to reach index 3, and the added
    // thresholds are zero. Only a negative index raises.
    EXPECT_EQ(list.GetProgiPodatkowe(3).DoKwoty, platform::Currency());
    EXPECT_EQ(list.ProgPodatkowyCount(), 4);
    EXPECT_THROW(list.GetProgiPodatkowe(-1), platform::ERangeError);
}

TEST(OblPodDoch, ReadsStreamsAndReportsResult)
{
    FakeStreams s;
    s.streams["PL_PITScale2023"] = kScale2023;
    s.streams["PL_PITScaleFrom1992"] = QStringLiteral("DOKWOTY_1_1999=0,PROC_1_1999=19");
    TTaxAndContributions calc(s);
    // Starts at a value that is not among the expected results, so the 0 below proves that the
    // call wrote it.
    uint8_t result = 9;
    EXPECT_NEAR(double(calc.OblPodDoch(1500, 2023, result)), 200, 1e-9);
    EXPECT_EQ(result, 0);
    // Only in the all-years stream.
    EXPECT_NEAR(double(calc.OblPodDoch(100, 1999, result)), 19, 1e-9);
    EXPECT_EQ(result, 0);
    // Nowhere: 0 and 1; each call reads again while the year is missing.
    const int reads = s.reads;
    EXPECT_EQ(calc.OblPodDoch(100, 2030, result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(calc.OblPodDoch(100, 2030, result), 0);
    // Two calls with two reads each: the year's own stream, then the all-years one.
    EXPECT_EQ(s.reads, reads + 4);
    // A zero or negative base gives no tax, and this counts as success (0), not as missing data.
    for (long double k : {0.0L, -5.0L}) {
        result = 9;
        EXPECT_EQ(calc.OblPodDoch(k, 2023, result), 0);
        EXPECT_EQ(result, 0);
    }
    EXPECT_TRUE(s.errors.isEmpty());
}

TEST(OblPodDoch, NoStreamsAtAll)
{
    FakeStreams s;
    TTaxAndContributions calc(s);
    uint8_t result = 0;
    EXPECT_EQ(calc.OblPodDoch(100, 2023, result), 0);
    EXPECT_EQ(result, 1);
}

// Threshold numbers of -1 and 2000000000 are both out of range. The valid unbounded 10% threshold
// in the same text does not save the scale: the call gives 0 with result 1 instead of 10, and the
// exception ends as one entry in the error list.
TEST(OblPodDoch, BadThresholdNumbersDoNotThrowIntoTheModule)
{
    for (const QString& text : {QStringLiteral("DOKWOTY_-1=100\nPROC_1=10\nDOKWOTY_1=0\n"),
                                QStringLiteral("PROC_1=10\nPROC_2000000000=5\nDOKWOTY_1=0\n")}) {
        FakeStreams s;
        s.streams["PL_PITScale2023"] = text;
        TTaxAndContributions calc(s);
        uint8_t result = 0;
        EXPECT_EQ(calc.OblPodDoch(100, 2023, result), 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(s.errors, QStringList{QStringLiteral("Przekroczenie zakresu progów podatkowych")});
    }
}

TEST(OblPodDoch, StreamChangeDropsTheCachedScale)
{
    FakeStreams s;
    s.Set("PL_PITScale2023", QStringLiteral("DOKWOTY_1=0\nPROC_1=10\n"));
    TTaxAndContributions calc(s);
    uint8_t result = 1;
    EXPECT_NEAR(double(calc.OblPodDoch(100, 2023, result)), 10, 1e-9);
    // Set raises the version, which makes the calculator drop the scale it holds; otherwise the
    // second result would still be 10.
    s.Set("PL_PITScale2023", QStringLiteral("DOKWOTY_1=0\nPROC_1=12\n"));
    EXPECT_NEAR(double(calc.OblPodDoch(100, 2023, result)), 12, 1e-9);
}

// Each item is named by a symbol, a year and a month, and holds from that month until a later item
// replaces it. A number and a slash in front limit it to one person. StEmer is the whole rate,
// while EmerU and EmerP are the percentages of it that fall on the insured and on the payer.
const QString kZus =
    QStringLiteral("StEmer_2023_01=19.52,StEmer_2024_05=20,EmerU_2023_01=50,EmerU_2024_05=40,EmerP_2023_01=50,"
                   "StChor_2023_01=2.45,ChorU_2023_01=100,"
                   "1/StEmer_2024_01=30,1/EmerU_2024_01=60,2/StEmer_2023_01=abc");

// The proc results return a percentage as found, and sklUbezpieczony returns an amount: the base
// times the rate times the insured's share. For 1000 that is 1000 × 2.45% × 100% = 24.5, and with
// person 1's own items 1000 × 30% × 60% = 180. A kind without items gives 0.
TEST(OblSkladkeZUS, PeriodLookupAndResults)
{
    FakeStreams s;
    s.streams["PL_ZUS"] = kZus;
    TTaxAndContributions calc(s);
    struct Case
    {
        uint16_t rok, mies;
        TRodzUbezpZUS rodz;
        TWynikZUS wynik;
        uint16_t lp;
        long double podstawa, expected;
    } cases[] = {
        {2024, 3, uEmerytalne, procSkl, 0, 0, 19.52L}, // March 2024 takes the 2023_01 item
        {2024, 5, uEmerytalne, procSkl, 0, 0, 20},
        {2024, 12, uEmerytalne, procUbezpieczony, 0, 0, 40},
        {2022, 12, uEmerytalne, procSkl, 0, 0, 0}, // before every item
        {2024, 3, uEmerytalne, procPlatnik, 0, 0, 50},
        {2024, 3, uChorobowe, sklUbezpieczony, 0, 1000, 24.5L},
        {2024, 3, uWypadkowe, procSkl, 0, 0, 0},
        // Person 1 has own items from January 2024.
        {2024, 3, uEmerytalne, procSkl, 1, 0, 30},
        {2023, 6, uEmerytalne, procSkl, 1, 0, 19.52L},
        {2024, 3, uEmerytalne, sklUbezpieczony, 1, 1000, 180},
        // A general item newer than the person's own wins.
        {2024, 12, uEmerytalne, procSkl, 1, 0, 20},
        {2024, 12, uEmerytalne, procUbezpieczony, 1, 0, 40},
        // Person 2's item is not a number, and person 3 has none: the general items.
        {2024, 3, uEmerytalne, procSkl, 2, 0, 19.52L},
        {2024, 3, uEmerytalne, procSkl, 3, 0, 19.52L},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(calc.OblSkladkeZUS(c.podstawa, c.rok, c.mies, c.rodz, c.wynik, c.lp)), double(c.expected),
                    1e-9)
            << c.rok << "/" << c.mies << " kind " << int(c.rodz) << " result " << int(c.wynik) << " person " << c.lp;
}

TEST(OblSkladkeZUS, PersonCandidatesComeOnlyFromThatPerson)
{
    FakeStreams s;
    // Person 1's January 2024 date must not move person 2 away from the 2023 item.
    s.streams["PL_ZUS"] = QStringLiteral("StEmer_2023_01=19.52,1/StEmer_2024_01=30,11/StEmer_2023_06=7");
    TTaxAndContributions calc(s);
    EXPECT_NEAR(double(calc.OblSkladkeZUS(0, 2024, 3, uEmerytalne, procSkl, 2)), 19.52, 1e-9);
    // Person 1 is not person 11.
    EXPECT_NEAR(double(calc.OblSkladkeZUS(0, 2023, 8, uEmerytalne, procSkl, 1)), 19.52, 1e-9);
    // The June 2023 item applies in August. Person 1 above gets 19.52 for the same month, because
    // the own item starts only in 2024 and the number before the slash must match whole.
    EXPECT_NEAR(double(calc.OblSkladkeZUS(0, 2023, 8, uEmerytalne, procSkl, 11)), 7, 1e-9);
}

// The latest date not after the asked month is chosen first, across the general items and the
// person's own; whose item it is decides only when both have that date.
TEST(OblSkladkeZUS, ThePersonsItemWinsOnlyForTheLatestDate)
{
    FakeStreams s;
    s.streams["PL_ZUS"] = QStringLiteral("StEmer_2023_01=19.52,StEmer_2024_05=20,1/StEmer_2023_06=30,"
                                         "1/StEmer_2024_05=25,2/StEmer_2023_06=31");
    TTaxAndContributions calc(s);
    struct Case
    {
        uint16_t rok, mies, lp;
        long double expected;
    } cases[] = {
        {2023, 8, 1, 30}, // the person's June item is newer than January's general one
        {2024, 7, 1, 25}, // both have May: the person's item
        {2024, 7, 2, 20}, // the general May item is newer than person 2's June one
        {2023, 8, 2, 31}, // person 2's June item
        {2024, 7, 3, 20}, // no own items
        {2022, 1, 1, 0}, // before every item
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(calc.OblSkladkeZUS(0, c.rok, c.mies, uEmerytalne, procSkl, c.lp)), double(c.expected), 1e-9)
            << c.rok << "/" << c.mies << " person " << c.lp;
}

TEST(OblSkladkeZUS, MissingStreamIsReadAgainAndChangesAreSeen)
{
    FakeStreams s;
    TTaxAndContributions calc(s);
    EXPECT_EQ(calc.OblSkladkeZUS(0, 2024, 1, uEmerytalne, procSkl, 0), 0);
    // Written past Set, so the version stays the same; the stream is still found because the empty
    // result before was not kept. The later change needs Set, as by then a text is cached.
    s.streams["PL_ZUS"] = QStringLiteral("StEmer_2024_01=19");
    EXPECT_NEAR(double(calc.OblSkladkeZUS(0, 2024, 1, uEmerytalne, procSkl, 0)), 19, 1e-9);
    s.Set("PL_ZUS", QStringLiteral("StEmer_2024_01=21"));
    EXPECT_NEAR(double(calc.OblSkladkeZUS(0, 2024, 1, uEmerytalne, procSkl, 0)), 21, 1e-9);
}

} // namespace
