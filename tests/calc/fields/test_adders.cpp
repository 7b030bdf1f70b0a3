/*
 * Checks the item list behind a summed field: pairs of text and formula are added, totalled,
 * written as one line and read back. The first tests drive the adder directly, the next goes
 * through the shared formula parser, and the last feeds adder texts to an amount field. A faulty
 * formula is reported as an error range beside the sum, and the text form then carries ERROR in
 * place of the total.
 */
#include "calc/fields/adders.h"
#include "calc/fields/kwotafield.h"
#include "calc/text/sharedparser.h"
#include "core/formula/formulaparse.h"
#include "tests/calc/fields/typedfakes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using calc::TTecla3DataFieldSumator;
using platform::IntfPtr;
using namespace Qt::StringLiterals;

IntfPtr<TTecla3DataFieldSumator> NewAdder()
{
    return IntfPtr<TTecla3DataFieldSumator>(core::New<TTecla3DataFieldSumator>());
}

TEST(Adder, TextFormOfItems)
{
    // A lone item without a text is written as its bare formula. Otherwise each item becomes
    // formula=text after the total, so 0·25 and 1 give 1·25 in front. An item whose text holds a
    // blank is quoted as a whole, with inner quotes doubled.
    struct Case
    {
        std::vector<std::pair<QString, QString>> items; // text, formula
        QString expected;
    } cases[] = {
        {{}, QString()},
        {{{u"rent"_qs, u"100"_qs}, {u"fee"_qs, u"20"_qs}}, u"120=SUM(100=rent,20=fee)"_qs},
        {{{QString(), u"50"_qs}}, u"50"_qs},
        {{{u"a"_qs, u"50"_qs}}, u"50=SUM(50=a)"_qs},
        {{{u"half"_qs, u"0·25"_qs}, {u"x"_qs, u"1"_qs}}, u"1·25=SUM(0·25=half,1=x)"_qs},
        {{{u"two words"_qs, u"1"_qs}}, u"1=SUM(\"1=two words\")"_qs},
        {{{u"say \"hi\""_qs, u"2"_qs}}, u"2=SUM(\"2=say \"\"hi\"\"\")"_qs},
        {{{u"ok"_qs, u"1"_qs}, {u"bad"_qs, u"(2"_qs}}, u"ERROR=SUM(1=ok,(2=bad)"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        auto adder = NewAdder();
        for (const auto& [text, formula] : c.items)
            adder->Add(text, formula);
        EXPECT_EQ(adder->GetAsString(), c.expected);
        // The text reads back into the same items.
        if (c.items.size() < 1 || (c.items.size() == 1 && c.items[0].first.isEmpty()))
            continue;
        // The skipped cases have no SUM list in their text, so there are no items to read: the
        // unnamed 50 is written as plain 50.
        auto back = NewAdder();
        back->SetAsString(c.expected);
        ASSERT_EQ(back->Count(), int32_t(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(back->GetItems(int32_t(i))->GetText(), c.items[i].first);
            EXPECT_EQ(back->GetItems(int32_t(i))->GetFormula(), c.items[i].second);
        }
        // The ERROR text holds no total, so there the sum has to come from the items again.
        EXPECT_EQ(back->GetSum(), adder->GetSum());
        EXPECT_EQ(back->ErrorRange(), adder->ErrorRange());
        EXPECT_EQ(back->GetAsString(), c.expected);
    }
}

TEST(Adder, FaultyItemAndReading)
{
    auto adder = NewAdder();
    // The missing closing parenthesis makes the formula fail.
    adder->Add(u"a"_qs, u"(2"_qs);
    EXPECT_EQ(adder->ErrorRange(), interfaces::er_High);
    EXPECT_EQ(adder->GetItems(0)->GetErrorRange(), interfaces::er_High);
    EXPECT_FALSE(adder->GetItems(0)->GetErrorText().isEmpty());
    EXPECT_TRUE(adder->GetAsString().startsWith(u"ERROR=SUM("_qs));

    auto read = NewAdder();
    read->SetAsString(u"error=sum(3=a)"_qs); // the mark is kept even though 3 evaluates
    EXPECT_EQ(read->ErrorRange(), interfaces::er_High);
    EXPECT_EQ(read->GetSum(), 3);

    // Read into an adder that already holds an item and an error mark; both must be gone
    // afterwards.
    read->SetAsString(u"no list here"_qs);
    EXPECT_EQ(read->Count(), 0);
    EXPECT_EQ(read->ErrorRange(), interfaces::er_none);
    read->SetAsString(u"  7=sum(3=a 4=b) "_qs); // unquoted blanks separate items too
    EXPECT_EQ(read->Count(), 2);
    EXPECT_EQ(read->GetSum(), 7);
}

TEST(Adder, EditingItemsMovesTheSum)
{
    auto adder = NewAdder();
    adder->Add(u"a"_qs, u"10"_qs);
    adder->Add(u"b"_qs, u"(2"_qs);
    adder->Add(u"c"_qs, u"5"_qs);
    // The faulty item counts as 0: 10 + 0 + 5.
    EXPECT_EQ(adder->GetSum(), 15);
    // An index outside the list, on either side, is ignored.
    adder->DeleteItem(7);
    adder->DeleteItem(-1);
    EXPECT_EQ(adder->Count(), 3);
    adder->DeleteItem(1);
    EXPECT_EQ(adder->ErrorRange(), interfaces::er_none); // the faulty item is gone
    EXPECT_EQ(adder->GetSum(), 15);
    // Taking out "a" lowers the sum by its value, 15 - 10.
    adder->DeleteItem(0);
    EXPECT_EQ(adder->GetSum(), 5);

    // After both deletions index 0 is the former "c" with 5; its new value 8 replaces that in the
    // sum.
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> item = adder->GetItems(0);
    item->SetFormula(u"2*4"_qs);
    EXPECT_EQ(item->GetValue(), 8);
    EXPECT_EQ(adder->GetSum(), 8);
    adder->SetSum(100); // the same formula again is not evaluated: the sum is left alone
    item->SetFormula(u"2*4"_qs);
    EXPECT_EQ(adder->GetSum(), 100);
    item->SetFormula(u"(1"_qs);
    EXPECT_EQ(adder->ErrorRange(), interfaces::er_High);
    // An empty formula is no error; it counts as 0 and lifts the adder's error range again.
    item->SetFormula(QString());
    EXPECT_EQ(item->GetValue(), 0);
    EXPECT_EQ(adder->ErrorRange(), interfaces::er_none);
    EXPECT_FALSE(adder->GetItems(1));
    adder->Clear();
    EXPECT_EQ(adder->Count(), 0);
    EXPECT_EQ(adder->GetSum(), 0);
    // An item outlives its adder without reaching back.
    item->SetFormula(u"3"_qs);
    EXPECT_EQ(item->GetValue(), 3);
}

TEST(Adder, SumatorFunction)
{
    // One parser serves all these formulas, so an error left by one must not show in the next.
    core::TTarn2LIBFormulaParse& parser = calc::GetSharedFormulaParser();
    parser.SetFormula(u"@SUMATOR(12)+1"_qs);
    EXPECT_EQ(parser.ErrorCode(), core::fpe_none);
    EXPECT_EQ(parser.ResultValue().AsExtended(), 13);
    // A text that is no number counts as 0 and raises no error.
    parser.SetFormula(u"@SUMATOR(\"abc\")"_qs);
    EXPECT_EQ(parser.ResultValue().AsExtended(), 0);
    EXPECT_EQ(parser.ErrorCode(), core::fpe_none);
    // Case decides here: lower-case "err" fails the formula, while "ERR" below lets the 7 through.
    parser.SetFormula(u"@SUMATOR(7;\"err\")"_qs);
    EXPECT_EQ(parser.ErrorCode(), core::fpe_MathFunctionErr);
    EXPECT_EQ(parser.ErrorText(), u"Błąd obliczeń w \"sumatorze\"."_qs);
    parser.SetFormula(u"@SUMATOR(7;\"ERR\")"_qs);
    EXPECT_EQ(parser.ErrorCode(), core::fpe_none);
    EXPECT_EQ(parser.ResultValue().AsExtended(), 7);
}

TEST(Adder, FieldWithAnAdderText)
{
    testsupport::TTypedFakeFields document;
    testsupport::TTypedSettings settings;
    auto field = testsupport::NewTyped<calc::TKwotaField>(&document, 1, settings.get());
    field->SetDec(2);
    field->SetRound(0.01);
    field->SetInputText(u"120=SUM(100=rent,20=fee)"_qs);
    EXPECT_EQ(field->GetAsKwota(), 120);
    EXPECT_TRUE(field->IsAdder());
    // A plain text typed over an adder is not taken; another adder text is.
    field->SetInputText(u"5"_qs);
    EXPECT_EQ(field->GetAsKwota(), 120);
    field->SetInputText(u"7=SUM(7=x)"_qs);
    EXPECT_EQ(field->GetAsKwota(), 7);
    // An empty text ends the adder state, which the plain 5 above could not do.
    field->SetInputText(QString());
    EXPECT_FALSE(field->IsAdder());

    field->SetInputText(u"ERROR=SUM(1=a,(2=b)"_qs);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"0,00"_qs); // the value is shown for a faulty adder
    // Drops errors collected so far, so that the single one counted below comes from Test.
    field->ErrClear();
    field->Test();
    ASSERT_EQ(field->ErrCount(), 1);
    EXPECT_EQ(field->GetErrs(0).tx, calc::AdderErrorMessage(u"1"_qs));
}

} // namespace
