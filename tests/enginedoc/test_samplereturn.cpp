// The sample return of the form-showing tool, typed into the engine's document of the
// sample module PDR-1 and recalculated by the engine through the module.
#include "samples/forms/pdr1.h"
#include "tests/enginedoc/samplereturnfixture.h"

#ifdef FZ_SHOWFORM_EXAMPLE
#include "samples/showform/exampledocument.h"

#include <cmath>
#include <map>

namespace {

using namespace pdr1;
using calc::document::TTecla3Fields;
using platform::IntfPtr;

int64_t Grosze(long double amount)
{
    return int64_t(std::llroundl(amount * 100));
}

using SampleReturn = testsupport::SampleReturnFixture;

TEST_F(SampleReturn, TheEngineGivesThePageTwoFiguresOfTheTaxRules)
{
    const showform::TExampleValues values = showform::EngineValues(*doc);
    // Two incomes: 148 350 − 3 000 and 12 800 − 2 560; deductions: contributions
    // 4 120,35, internet 660 (under its limit 760), donations 500 (under 6% of the
    // income after contributions); base 150 309,65 rounded to 150 310; tax by the
    // scale 10 800 + 32% of 30 310 = 20 499,20; twelve months of one child 1 112,04.
    const std::map<uint16_t, long double> expected = {
        {TableField(0, 2), 145350.00L}, {TableField(0, 3), 0.00L}, {TableField(1, 2), 10240.00L},
        {fRazem + 0, 161150.00L},       {fRazem + 1, 5560.00L},    {fRazem + 2, 155590.00L},
        {fRazem + 4, 15224.00L},        {fOdliczenia, 5280.35L},   {fPodstawa, 150310.00L},
        {fPodatekSkala, 20499.20L},     {fStawka, 13.64L},         {fUlgaDzieci, 1112.04L},
        {fPodatekNalezny, 19387.00L},   {fDoZaplaty, 4163.00L},    {fKwotaOpp, 290.80L},
    };
    for (const auto& [nr, amount] : expected) {
        SCOPED_TRACE(nr);
        if (amount == 0) {
            // A zero result the engine shows as an empty field, or as zero.
            if (values.amounts.count(nr)) {
                EXPECT_EQ(Grosze(values.amounts.at(nr)), 0);
            }
            continue;
        }
        ASSERT_TRUE(values.amounts.count(nr));
        EXPECT_EQ(Grosze(values.amounts.at(nr)), Grosze(amount));
    }
    // What was typed is what the fields hold.
    EXPECT_EQ(Grosze(values.amounts.at(TableField(0, 0))), 14835000);
    EXPECT_EQ(values.texts.at(fNazwisko), QStringLiteral("Wiśniewska"));
    EXPECT_EQ(values.numbers.at(ChildField(0, 2)), 12);
    EXPECT_EQ(values.dates.at(fDataUrodzenia), 19850315);
    EXPECT_EQ(values.choices.at(fSposob), (std::set<uint8_t>{1}));
}

TEST_F(SampleReturn, TheExampleLeavesNoErrorAndABadPeselIsReported)
{
    EXPECT_EQ(showform::EngineErrors(*doc), QStringList());
    ASSERT_TRUE(showform::TypeInto(*doc, QString::number(fPesel), QStringLiteral("85031512345")));
    const QStringList errors = showform::EngineErrors(*doc);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("1: Niepoprawny numer PESEL"))) << errors[0].toStdString();
}

TEST_F(SampleReturn, ChangingOneIncomeLineChangesExactlyTheDependentFields)
{
    const std::map<QString, QString> before = Texts();
    ASSERT_TRUE(showform::TypeInto(*doc, QString::number(TableField(1, 0)), showform::AmountText(*doc, 13800)));
    const std::map<QString, QString> after = Texts();
    ASSERT_EQ(after.size(), before.size());
    QStringList changed;
    for (const auto& [symbol, text] : after)
        if (before.at(symbol) != text)
            changed << symbol;
    changed.sort();
    // The line's revenue and income, the column sums of revenue and income, the base,
    // the tax by the scale and its rate, the tax due, the amount to pay and the 1.5%.
    QStringList expected;
    for (const uint16_t nr : {TableField(1, 0), TableField(1, 2), uint16_t(fRazem + 0), uint16_t(fRazem + 2),
                              uint16_t(fPodstawa), uint16_t(fPodatekSkala), uint16_t(fStawka),
                              uint16_t(fPodatekNalezny), uint16_t(fDoZaplaty), uint16_t(fKwotaOpp)})
        expected << QString::number(nr);
    expected.sort();
    EXPECT_EQ(changed, expected);
    const showform::TExampleValues values = showform::EngineValues(*doc);
    EXPECT_EQ(Grosze(values.amounts.at(fPodstawa)), 15131000);
    EXPECT_EQ(Grosze(values.amounts.at(fDoZaplaty)), 448300);
}

} // namespace

#endif
