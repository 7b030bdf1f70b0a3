/*
 * Checks TFormula, which turns a text into a number and keeps an error flag beside it. Setting a
 * new text replaces the earlier value. A text that is not a number gives 0 and Err 1, while an
 * empty text gives 0 and leaves Err as it was.
 */
#include "core/text/lazynumber.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(FormulaTest, ReadsTheTrimmedTextWithADecimalPoint)
{
    const struct
    {
        const char* text;
        // The comparison is exact, so 0.01 must be a long double here; the double nearest to 0.01
        // is a different value.
        long double value;
        int err;
    } cases[] = {
        {" 12.5 ", 12.5L, 0}, {"\t-3\r\n", -3, 0}, {"+1.5e2", 150, 0}, {"1E-2", 0.01L, 0}, {"12a", 0, 1},
        {"12,5", 0, 1},       {"1 000", 0, 1},     {"-", 0, 1},        {"  ", 0, 1},
    };
    for (const auto& c : cases) {
        TFormula formula;
        formula.SetFormula(QString::fromUtf8(c.text));
        EXPECT_EQ(formula.ResultValue(), c.value) << c.text;
        EXPECT_EQ(formula.Err(), c.err) << c.text;
    }
}

TEST(FormulaTest, EmptyTextGivesZeroAndKeepsErr)
{
    TFormula formula;
    EXPECT_EQ(formula.ResultValue(), 0);
    EXPECT_EQ(formula.Err(), 0);

    formula.SetFormula(QStringLiteral("x"));
    // Evaluates "x" so that Err is 1 before the text is emptied.
    formula.ResultValue();
    formula.SetFormula(QString());
    EXPECT_EQ(formula.ResultValue(), 0);
    EXPECT_EQ(formula.Err(), 1);
}

TEST(FormulaTest, NewTextReplacesTheCachedValue)
{
    TFormula formula;
    formula.SetFormula(QStringLiteral("bad"));
    EXPECT_EQ(formula.ResultValue(), 0);
    EXPECT_EQ(formula.Err(), 1);

    formula.SetFormula(QStringLiteral("7"));
    EXPECT_EQ(formula.ResultValue(), 7);
    EXPECT_EQ(formula.Err(), 0);
    // Setting the same text again must not lose the value.
    formula.SetFormula(QStringLiteral("7"));
    EXPECT_EQ(formula.ResultValue(), 7);
    formula.SetFormula(QStringLiteral("8.25"));
    EXPECT_EQ(formula.ResultValue(), 8.25L);
}

} // namespace
