/*
 * Checks the wording of money amounts in Polish, with table rows that pair an amount, a number of
 * decimals and two currency texts with the sentence wanted. A second test covers the size limit
 * past which the result is empty, and a third the short-string variant, whose arguments and result
 * are converted around the call. Texts are compared whole, so the two blanks before the fraction
 * count too.
 */
#include "calc/text/amountwords.h"

#include "interfaces/enginedocument.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::Extended;

// The scale word follows Polish plural rules: 22000 takes "tysiące", but 12000 and 112000 take
// "tysięcy" because the teens are an exception to the endings 2 to 4. A compound ending in one
// takes the many form, as in 21000, while 1000 alone is "jeden tysiąc".
TEST(KwotaSlownie, SaysAmountsInPolishWithTheirCurrency)
{
    const struct
    {
        Extended amount;
        // The fraction is said as a number of this many digits: 12.05 with 3 is 050 and reads
        // "pięćdziesiąt", 1.5 with 1 reads "pięć". Rounding may carry, so 0.999 with 2 becomes one
        // whole and zero. With 0 no fraction is said.
        uint8_t dec;
        // Empty and PLN in either case give "zł"; a "," or "." is joined to the number without a
        // blank.
        QString currency;
        // Empty gives "gr" next to "zł", but next to the "," currency the fraction stays without a
        // unit.
        QString decimalCurrency;
        QString expected;
    } rows[] = {
        {1234.56L, 2, u""_qs, u""_qs, u"jeden tysiąc dwieście trzydzieści cztery zł  pięćdziesiąt sześć gr"_qs},
        {101000, 0, u""_qs, u""_qs, u"sto jeden tysięcy zł"_qs},
        {0.05L, 2, u""_qs, u""_qs, u"zero zł  pięć gr"_qs},
        {2000000, 0, u""_qs, u""_qs, u"dwa miliony zł"_qs},
        {-5, 0, u""_qs, u""_qs, u"minus pięć zł"_qs},
        {1000, 0, u"PLN"_qs, u""_qs, u"jeden tysiąc zł"_qs},
        {1000, 0, u"pln"_qs, u"ct"_qs, u"jeden tysiąc zł"_qs},
        {3.10L, 2, u"EUR"_qs, u"ct"_qs, u"trzy EUR  dziesięć ct"_qs},
        {7, 2, u","_qs, u""_qs, u"siedem,  zero"_qs},
        {7, 2, u"."_qs, u"gr"_qs, u"siedem.  zero gr"_qs},
        {0, 0, u""_qs, u""_qs, u"zero zł"_qs},
        {10, 0, u""_qs, u""_qs, u"dziesięć zł"_qs},
        {15, 0, u""_qs, u""_qs, u"piętnaście zł"_qs},
        {19, 0, u""_qs, u""_qs, u"dziewiętnaście zł"_qs},
        {20, 0, u""_qs, u""_qs, u"dwadzieścia zł"_qs},
        {99, 0, u""_qs, u""_qs, u"dziewięćdziesiąt dziewięć zł"_qs},
        {100, 0, u""_qs, u""_qs, u"sto zł"_qs},
        {305, 0, u""_qs, u""_qs, u"trzysta pięć zł"_qs},
        {999, 0, u""_qs, u""_qs, u"dziewięćset dziewięćdziesiąt dziewięć zł"_qs},
        {1001, 0, u""_qs, u""_qs, u"jeden tysiąc jeden zł"_qs},
        {2000, 0, u""_qs, u""_qs, u"dwa tysiące zł"_qs},
        {5000, 0, u""_qs, u""_qs, u"pięć tysięcy zł"_qs},
        {12000, 0, u""_qs, u""_qs, u"dwanaście tysięcy zł"_qs},
        {22000, 0, u""_qs, u""_qs, u"dwadzieścia dwa tysiące zł"_qs},
        {112000, 0, u""_qs, u""_qs, u"sto dwanaście tysięcy zł"_qs},
        {21000, 0, u""_qs, u""_qs, u"dwadzieścia jeden tysięcy zł"_qs},
        {100000, 0, u""_qs, u""_qs, u"sto tysięcy zł"_qs},
        {1000000, 0, u""_qs, u""_qs, u"jeden milion zł"_qs},
        {1002003, 0, u""_qs, u""_qs, u"jeden milion dwa tysiące trzy zł"_qs},
        {5000000, 0, u""_qs, u""_qs, u"pięć milionów zł"_qs},
        {24000000, 0, u""_qs, u""_qs, u"dwadzieścia cztery miliony zł"_qs},
        {1000000000, 0, u""_qs, u""_qs, u"jeden miliard zł"_qs},
        {3000000000LL, 0, u""_qs, u""_qs, u"trzy miliardy zł"_qs},
        {1000000000000LL, 0, u""_qs, u""_qs, u"jeden bilion zł"_qs},
        {11000000000000LL, 0, u""_qs, u""_qs, u"jedenaście bilionów zł"_qs},
        // A group above the billions gets no scale word.
        {2000000000000000LL, 0, u""_qs, u""_qs, u"dwa zł"_qs},
        {12.345L, 3, u""_qs, u""_qs, u"dwanaście zł  trzysta czterdzieści pięć gr"_qs},
        {12.05L, 3, u""_qs, u""_qs, u"dwanaście zł  pięćdziesiąt gr"_qs},
        {0.999L, 2, u""_qs, u""_qs, u"jeden zł  zero gr"_qs},
        {1.5L, 1, u""_qs, u""_qs, u"jeden zł  pięć gr"_qs},
        {-0.0L, 0, u""_qs, u""_qs, u"zero zł"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.expected);
        EXPECT_EQ(calc::KwotaSlownie(row.amount, row.dec, row.currency, row.decimalCurrency), row.expected);
    }
}

// The limit itself is already refused, for both signs, and infinity and NaN give the same empty
// text.
TEST(KwotaSlownie, AmountsOfAGoogolAndMoreAreNotSaid)
{
    EXPECT_EQ(calc::KwotaSlownie(1e100L, 0, u""_qs, u""_qs), u""_qs);
    EXPECT_EQ(calc::KwotaSlownie(-1e100L, 2, u""_qs, u""_qs), u""_qs);
    EXPECT_EQ(calc::KwotaSlownie(std::numeric_limits<Extended>::infinity(), 2, u""_qs, u""_qs), u""_qs);
    EXPECT_EQ(calc::KwotaSlownie(std::numeric_limits<Extended>::quiet_NaN(), 2, u""_qs, u""_qs), u""_qs);
    // Below that the text is said, whatever it means.
    EXPECT_FALSE(calc::KwotaSlownie(1e99L, 2, u""_qs, u""_qs).isEmpty());
    EXPECT_FALSE(calc::KwotaSlownie(1e19L, 2, u""_qs, u""_qs).isEmpty());
}

TEST(KwotaSlownieA, TakesAndGivesShortTextsInTheCodePage)
{
    const interfaces::TShortString euro = interfaces::TextToShortString(u"EUR"_qs);
    const interfaces::TShortString cent = interfaces::TextToShortString(u"ct"_qs);
    const interfaces::TShortString result = calc::KwotaSlownieA(2.5L, 2, &euro, &cent);
    EXPECT_EQ(interfaces::ShortStringToText(&result), u"dwa EUR  pięćdziesiąt ct"_qs);
    // "ę" and "ć" are single bytes of the code page.
    EXPECT_EQ(result.Length, 24);

    // Null currency pointers act like empty texts, hence "zł".
    const interfaces::TShortString none = calc::KwotaSlownieA(5, 0, nullptr, nullptr);
    EXPECT_EQ(interfaces::ShortStringToText(&none), u"pięć zł"_qs);

    // A text longer than a short text is cut.
    const interfaces::TShortString longCurrency = interfaces::TextToShortString(QString(250, u'X'));
    // The words and their blanks take 32 characters, so with 250 more the text would have 282; the
    // cut to 255 leaves 223 of the X characters.
    const interfaces::TShortString cut = calc::KwotaSlownieA(777, 0, &longCurrency, nullptr);
    EXPECT_EQ(cut.Length, 255);
    EXPECT_EQ(interfaces::ShortStringToText(&cut),
              (u"siedemset siedemdziesiąt siedem "_qs + QString(250, u'X')).left(255));
}

} // namespace
