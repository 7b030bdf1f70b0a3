/*
 * Checks the functions that write an amount as text, read it back, round it and compare two
 * amounts. The first three tests set members of a fake settings object and pass it along, so what
 * one expectation sets still holds for the next and the order of the lines matters. CompExt takes
 * no settings, just the two numbers.
 */
#include "calc/callback/amounttexts.h"

#include "tests/support/fake_settingsobject.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

using calc::Extended;

TEST(KwotaNaTekst, WritesTheAmountInTheDocumentsSigns)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    settings->znakDziesietny = u",."_qs; // only the first character counts
    settings->znakTysiecy = u" "_qs;
    settings->dokladnoscKwot = 2;
    EXPECT_EQ(calc::KwotaNaTekst(*settings, 1234567.891L), u"1 234 567,89"_qs);
    settings->zakanczanieKwotBezDec = true;
    // With this setting on, a whole amount ends in a dash instead of decimals. The setting stays
    // on for the next two cases: 1234.5 at 0 decimals becomes 1 235 with a dash, while at 3
    // decimals it keeps them.
    EXPECT_EQ(calc::KwotaNaTekst(*settings, 1234), u"1 234,-"_qs);
    // The decimals of the field being calculated take precedence.
    EXPECT_EQ(calc::KwotaNaTekst(*settings, 1234.5L, 0), u"1 235,-"_qs);
    EXPECT_EQ(calc::KwotaNaTekst(*settings, 1234.5L, 3), u"1 234,500"_qs);
    // No thousands sign (an empty text or NUL) means no grouping.
    settings->znakTysiecy = u""_qs;
    settings->zakanczanieKwotBezDec = false;
    EXPECT_EQ(calc::KwotaNaTekst(*settings, 1234.5L), u"1234,50"_qs);
    settings->znakTysiecy = QString(QChar(0));
    EXPECT_EQ(calc::KwotaNaTekst(*settings, -1234.5L), u"-1234,50"_qs);
}

TEST(TekstNaKwote, ReadsAnAmountTypedInTheDocumentsFormat)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    settings->znakTysiecy = u"."_qs;
    const struct
    {
        QString text;
        Extended value;
        int32_t code;
        bool dash;
    } rows[] = {
        {u"1.234,56"_qs, 1234.56L, 0, false}, {u"1.234,-"_qs, 1234, 0, true},
        {u"12\u00B75"_qs, 12.5L, 0, false},   {u""_qs, 0, 0, false},
        {u"12 zł"_qs, 0, 1, false},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        // Both outputs start at values the row does not expect, so a call that leaves one
        // unwritten fails.
        int32_t code = -1;
        bool dash = !row.dash;
        EXPECT_EQ(calc::TekstNaKwote(settings.Get(), row.text, code, dash), row.value);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(dash, row.dash);
    }
}

TEST(Zaokraglij, RoundsWithTheDocumentsStepAndCutOff)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    // A new document rounds nothing.
    EXPECT_EQ(calc::Zaokraglij(*settings, 12.345L), 12.345L);
    settings->zaokraglenieKwot = 0.01L;
    // 12.345 is 1234.5 steps of 0.01, and the half goes up to 1235 steps.
    EXPECT_EQ(calc::Zaokraglij(*settings, 12.345L), 12.35L);
    settings->zaokraglenieKwot = 1;
    EXPECT_EQ(calc::Zaokraglij(*settings, 12.5L), 13);
    settings->obcinanieGroszy = true;
    EXPECT_EQ(calc::Zaokraglij(*settings, 12.99L), 12);
    // Cutting off goes toward zero; rounding down would give -13 here.
    EXPECT_EQ(calc::Zaokraglij(*settings, -12.99L), -12);
}

TEST(CompExt, IgnoresDifferencesBelowOneBillionth)
{
    const struct
    {
        Extended e1;
        Extended e2;
        // The difference e1 - e2 itself, or 0 when it is smaller than 1e-9 in size.
        Extended expected;
    } rows[] = {
        {1, 1.0000000001L, 0},           {1.0000000001L, 1, 0}, {5, 3, 2}, {3, 5, -2},
        {1, 1 + 2e-9L, 1 - (1 + 2e-9L)}, {0, 1e-9L, -1e-9L}, // the bound itself counts
    };
    for (const auto& row : rows) {
        FZ_ROW(double(row.e1 - row.e2));
        EXPECT_EQ(calc::CompExt(row.e1, row.e2), row.expected);
    }
}

} // namespace
