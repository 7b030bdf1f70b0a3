/*
 * Checks how the whole-number field stores, formats, parses and validates values on a fake
 * document and fake settings. Values enter as numbers, texts or records and are read back in the
 * other forms, with the document's sysValues switch choosing between machine and display text.
 * SetInputText removes blanks and evaluates formulas, while SetAsTekst takes the text more
 * strictly, and several tests rest on that difference. Messages may already be recorded on input,
 * so some tests call ErrClear before Test() to see the latter's messages alone.
 */
#include "calc/fields/numerfield.h"
#include "tests/calc/fields/typedfakes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using calc::TNumerField;
using platform::IntfPtr;
using testsupport::ErrorTexts;
using testsupport::NewTyped;
using testsupport::TFakeRecord;
using testsupport::TTypedFakeFields;
using testsupport::TTypedSettings;
using namespace Qt::StringLiterals;

struct NumberFixture
{
    TTypedFakeFields document;
    TTypedSettings settings;
    // Fields from one fixture share its document, so a switch flipped there affects those already
    // made too.
    IntfPtr<TNumerField> New() { return NewTyped<TNumerField>(&document, 1, settings.get()); }
};

TEST(NumberField, ValueTextRoundTrips)
{
    // Grouping is U+00A0 in the internal text, a blank in the display text and absent from the
    // module text. The values beyond 2147483646 show that the setter stores numbers which the
    // range check in Test() would report.
    struct Case
    {
        int64_t value;
        QString internal, display, module;
    } cases[] = {
        {1234567, u"1\u00A0234\u00A0567"_qs, u"1 234 567"_qs, u"1234567"_qs},
        {-42, u"-42"_qs, u"-42"_qs, u"-42"_qs},
        {2147483646, u"2\u00A0147\u00A0483\u00A0646"_qs, u"2 147 483 646"_qs, u"2147483646"_qs},
        // Past 32 bits: the module text reads back whole.
        {5000000000LL, u"5\u00A0000\u00A0000\u00A0000"_qs, u"5 000 000 000"_qs, u"5000000000"_qs},
        {-9000000000LL, u"-9\u00A0000\u00A0000\u00A0000"_qs, u"-9 000 000 000"_qs, u"-9000000000"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        NumberFixture fx;
        auto field = fx.New();
        field->SetAsNumer(c.value);
        EXPECT_EQ(field->GetTekstWyswietlany(), c.display);
        EXPECT_EQ(field->GetAsTekst(), c.display);
        // Both earlier reads needed the switch off. The record and the three readers after it work
        // with it on.
        fx.document.sysValues = true;
        EXPECT_EQ(field->GetAsTekst(), c.internal);
        EXPECT_EQ(field->GetValueAsText(), c.module);
        TFakeRecord record;
        field->GetAsDataRW(&record);

        auto fromInternal = fx.New();
        fromInternal->SetAsTekst(c.internal);
        EXPECT_EQ(fromInternal->GetAsNumer(), c.value);
        auto fromModule = fx.New();
        fromModule->SetValueAsText(c.module);
        EXPECT_EQ(fromModule->GetAsNumer(), c.value);
        auto fromRecord = fx.New();
        fromRecord->SetAsDataRW(&record);
        EXPECT_EQ(fromRecord->GetAsNumer(), c.value);
        // Back to display mode before the display text is typed in.
        fx.document.sysValues = false;
        auto fromDisplay = fx.New();
        fromDisplay->SetInputText(c.display); // the input path removes the blanks
        EXPECT_EQ(fromDisplay->GetAsNumer(), c.value);
    }
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, unlike the amount field, whose GetAsNumer
// turns 2.5 into 2.
TEST(NumberField, RoundingAndParsing)
{
    NumberFixture fx;
    auto field = fx.New();
    field->SetAsKwota(2.5L);
    EXPECT_EQ(field->GetAsNumer(), 3);
    field->SetAsKwota(-2.5L);
    EXPECT_EQ(field->GetAsNumer(), -3);
    EXPECT_EQ(field->GetAsKwota(), -3);

    field->SetInputText(u"1 000"_qs);
    EXPECT_EQ(field->GetAsNumer(), 1000);
    EXPECT_EQ(field->GetInvalidTextValue(), QString());
    // The same text that was valid as input is invalid here: the inner blank is not removed, the
    // value falls from 1000 to 0 and the text is kept.
    field->SetAsTekst(u"1 000"_qs);
    EXPECT_EQ(field->GetInvalidTextValue(), u"1 000"_qs);
    EXPECT_EQ(field->GetAsNumer(), 0);
    // A fraction in a text is refused, not rounded, although SetAsKwota rounds one.
    field->SetAsTekst(u"1,5"_qs);
    EXPECT_EQ(field->GetInvalidTextValue(), u"1,5"_qs);
    // Blanks around the number are accepted, only those inside it are not.
    field->SetAsTekst(u" 12 "_qs);
    EXPECT_EQ(field->GetAsNumer(), 12);
    EXPECT_TRUE(field->GetWartoscPelna());
    field->SetAsTekst(QString());
    EXPECT_EQ(field->GetAsNumer(), 0);
    EXPECT_FALSE(field->GetWartoscPelna());
    EXPECT_EQ(field->GetTekstWyswietlany(), QString());
}

TEST(NumberField, InvalidInputAndItsMessages)
{
    NumberFixture fx;
    auto field = fx.New();
    field->SetInputText(u"abc"_qs);
    EXPECT_EQ(field->GetInvalidTextValue(), u"abc"_qs);
    EXPECT_FALSE(field->ErrorText().isEmpty());
    ASSERT_EQ(field->ErrCount(), 1); // the formula's message, recorded at once
    EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_BladSysMid);
    // Removes the message recorded on input; ErrorText survives this and is still quoted in the
    // message that Test() adds.
    field->ErrClear();
    field->Test();
    EXPECT_EQ(ErrorTexts(*field),
              QStringList{u"Tekstu \"abc\" nie można przetłumaczyć na liczbę - \"%1\""_qs.arg(field->ErrorText())});

    auto plain = fx.New();
    // No formula is evaluated on this path, so the message has no reason attached and ends with a
    // full stop.
    plain->SetAsTekst(u"abc"_qs);
    plain->Test();
    EXPECT_EQ(ErrorTexts(*plain), QStringList{u"Tekstu \"abc\" nie można przetłumaczyć na liczbę."_qs});

    auto adder = fx.New();
    // The user number must be set before Test(), because the adder's message is built with it and
    // takes the place of the usual one about unreadable text.
    adder->SetNrPolaUzytkownika(u"P_3"_qs);
    adder->SetInputText(u"ERROR=SUM(1/0=a)"_qs);
    adder->ErrClear();
    adder->Test();
    EXPECT_EQ(ErrorTexts(*adder), QStringList{calc::AdderErrorMessage(u"P_3"_qs)});

    // A marker is kept as typed and not checked; the next text is not a formula.
    auto marked = fx.New();
    marked->SetInputText(u"x"_qs);
    EXPECT_EQ(marked->GetTekstWyswietlany(), u"x"_qs);
    marked->ErrClear();
    EXPECT_TRUE(marked->Test());
}

// Limits are inclusive: 100 passes a maximum of 100, and 2147483647 is one above the outer limit.
// That outer limit wins over the field's own, so -2147483647 with a minimum of 10 gives one
// message, not two. A value of -5 with minimum 0 is reported only when negatives is true.
TEST(NumberField, RangeMessages)
{
    struct Case
    {
        int64_t min, max, value;
        bool negatives;
        QString expected;
    } cases[] = {
        {0, calc::TNumerField::kLimit, 2147483647, false, u"Wartość nie może być większa od 2147483646."_qs},
        {0, 100, 150, false, u"Wartość nie powinna być większa od 100."_qs},
        {0, 100, 100, false, QString()},
        {0, calc::TNumerField::kLimit, -5, true, u"Wartość nie powinna być ujemna."_qs},
        {0, calc::TNumerField::kLimit, -5, false, QString()},
        {0, calc::TNumerField::kLimit, -2147483647, false, u"Wartość nie może być mniejsza niż -2147483646."_qs},
        {10, 100, 5, false, u"Wartość nie powinna być mniejsza niż 10."_qs},
        {10, 100, -2147483647, false, u"Wartość nie może być mniejsza niż -2147483646."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NumberFixture fx;
        fx.document.negatives = c.negatives;
        auto field = fx.New();
        field->SetMin(c.min);
        field->SetMax(c.max);
        field->SetAsNumer(c.value);
        field->Test();
        EXPECT_EQ(ErrorTexts(*field), c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
    }
}

TEST(NumberField, ZerosAndLength)
{
    NumberFixture fx;
    auto field = fx.New();
    field->SetAsNumer(0);
    EXPECT_EQ(field->GetTekstWyswietlany(), QString());
    fx.document.zeroNumbers = true;
    field->SetAsNumer(1);
    field->SetAsNumer(0);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"0"_qs);
    // A maximum length removes the grouping, so 1234 is shown as four digits, one more than
    // allowed. The Polish noun form follows the number: 3 takes "cyfry i znaki", while 5 takes
    // "cyfr i znaków".
    field->SetMaxLength(3);
    field->SetAsNumer(1234);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"1234"_qs); // no grouping in boxes
    field->Test();
    EXPECT_EQ(ErrorTexts(*field), QStringList{u"Liczba nie powinna mieć więcej niż 3 cyfry i znaki."_qs});
}

} // namespace
