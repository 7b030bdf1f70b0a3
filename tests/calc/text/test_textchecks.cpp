/*
 * Drives calc's spacing-insensitive comparison and its two SUM checks from tables of texts with
 * the expected answers beside them. The checks share no state, so the rows stand alone and a new
 * case is one more line.
 */
#include "calc/text/textchecks.h"

#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

TEST(TextsEqualIgnoringSpacing, IgnoresTheKindOfBlankAndLineBreaks)
{
    // With "\r\n" in either text the blanks drop out, so "a b\r\nc" equals "abc" from both sides.
    const struct
    {
        QString a;
        QString b;
        bool equal;
    } rows[] = {
        {u"1 000"_qs, u"1\u00A0000"_qs, true},
        {u"a b\r\nc"_qs, u"abc"_qs, true},
        {u"abc"_qs, u"a b\r\nc"_qs, true},
        {u"a b"_qs, u"ab"_qs, false}, // blanks count without a line break
        {u"1\u00A0000 zł"_qs, u"1 000 zł"_qs, false}, // a text with both keeps its U+00A0
        {u"a\nb"_qs, u"ab"_qs, false}, // a lone line feed is no line break here
        {u"Abc"_qs, u"abc"_qs, false},
        {u""_qs, u""_qs, true},
        {u"x\u00A0\r\ny"_qs, u"x y"_qs, true},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.a);
        EXPECT_EQ(calc::TextsEqualIgnoringSpacing(row.a, row.b), row.equal);
    }
}

// The equals sign has to touch SUM, in any letter case: "x=sum(12_1)" counts, "= SUM(1)" does not.
// An error text also has ERROR before the sign, so both flags are set.
TEST(SumTexts, FindTheAdderFormAndItsError)
{
    const struct
    {
        QString text;
        bool sumError;
        bool sumFormula;
    } rows[] = {
        {u"=SUM(1;2)"_qs, false, true}, {u"x=sum(12_1)"_qs, false, true}, {u"ERROR=SUM(1)"_qs, true, true},
        {u"error=Sum("_qs, true, true}, {u"SUM(1)"_qs, false, false},     {u"= SUM(1)"_qs, false, false},
        {u""_qs, false, false},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::IsSumErrorText(row.text), row.sumError);
        EXPECT_EQ(calc::ContainsSumFormula(row.text), row.sumFormula);
    }
}

} // namespace
