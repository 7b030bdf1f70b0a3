/*
 * Checks how amount and percent fields store, round, format, parse and validate values, with a
 * fake document and fake settings behind them. A test writes through one entry point, such as a
 * number, a text, a record or the typed input path, and reads back through others. The document's
 * switches (sysValues, loading, zeroAmounts, negatives) are shared by the fields made on it and
 * are flipped between calls, so the order of switch, write and read matters. Test() turns bad
 * text, excess length and broken limits into messages on the field, which are then compared as
 * Polish texts.
 */
#include "calc/fields/extendedbits.h"
#include "calc/fields/kwotafield.h"
#include "calc/text/numbertext.h"
#include "tests/calc/fields/typedfakes.h"

#include <QString>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <utility>

namespace {

using calc::TKwotaField;
using calc::TProcentField;
using platform::IntfPtr;
using testsupport::ErrorTexts;
using testsupport::NewTyped;
using testsupport::TFakeRecord;
using testsupport::TTypedFakeFields;
using testsupport::TTypedSettings;
using namespace Qt::StringLiterals;

// Fields are handed the address of this document and the settings pointer, so tests declare the
// fixture before its fields; locals are destroyed in reverse order and the fields go first.
struct AmountFixture
{
    TTypedFakeFields document;
    TTypedSettings settings;
    // Calls on one fixture give separate fields over the same document and settings. The step
    // rounds the stored value and a step of 0 turns that off; dec sets the decimals shown.
    IntfPtr<TKwotaField> NewAmount(uint8_t dec = 2, double step = 0.01, bool trunc = false)
    {
        auto f = NewTyped<TKwotaField>(&document, 1, settings.get());
        f->SetDec(dec);
        f->SetRound(step);
        f->SetTrunc(trunc);
        return f;
    }
};

// One value through every text of the field and back: the machine text (system-value
// mode), the display text, the module text and the data-exchange record.
TEST(AmountField, ValueTextRoundTrips)
{
    // given goes in and stored must come out exactly, since EXPECT_EQ on long double has no
    // tolerance. Halves go away from zero (10.005 to 10.01, -10.005 to -10.01), truncation goes
    // towards zero (-99.99 to -99). The internal text uses U+00B7 and no grouping, the display
    // text a comma and grouping, the module text a point and no padding zeros, so 1234567.5 stays
    // 1234567.5 there.
    struct Case
    {
        uint8_t dec;
        double step;
        bool trunc;
        long double given;
        long double stored;
        QString internal, display, module;
    } cases[] = {
        {2, 0.01, false, 10.005L, 10.01L, u"10·01"_qs, u"10,01"_qs, u"10.01"_qs},
        {2, 0.01, false, -10.005L, -10.01L, u"-10·01"_qs, u"-10,01"_qs, u"-10.01"_qs},
        {2, 0.01, false, 1234567.5L, 1234567.5L, u"1234567·50"_qs, u"1 234 567,50"_qs, u"1234567.5"_qs},
        {0, 1, true, 99.99L, 99, u"99"_qs, u"99"_qs, u"99"_qs},
        {0, 1, true, -99.99L, -99, u"-99"_qs, u"-99"_qs, u"-99"_qs},
        {4, 0.0001, false, 0.00005L, 0.0001L, u"0·0001"_qs, u"0,0001"_qs, u"0.0001"_qs},
        {2, 0.01, false, 92233720368547.58L, 92233720368547.58L, u"92233720368547·58"_qs, u"92 233 720 368 547,58"_qs,
         u"92233720368547.58"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.internal.toStdString());
        AmountFixture fx;
        auto field = fx.NewAmount(c.dec, c.step, c.trunc);
        field->SetAsKwota(c.given);
        EXPECT_EQ(field->GetAsKwota(), c.stored);
        EXPECT_EQ(field->GetTekstWyswietlany(), c.display);
        // The display text had to be read before this switch; from here GetAsTekst gives the
        // machine text. The record is also filled in this mode and is read back in it below.
        fx.document.sysValues = true;
        EXPECT_EQ(field->GetAsTekst(), c.internal);
        EXPECT_EQ(field->GetValueAsText(), c.module);
        TFakeRecord record;
        field->GetAsDataRW(&record);
        fx.document.sysValues = false;

        // A new field for each way in, so a reader that does nothing cannot pass on a value left
        // by an earlier setter. This one needs sysValues off, because the display text has the
        // comma.
        auto fromDisplay = fx.NewAmount(c.dec, c.step, c.trunc);
        fromDisplay->SetAsTekst(c.display);
        EXPECT_EQ(fromDisplay->GetAsKwota(), c.stored);
        EXPECT_EQ(fromDisplay->GetInvalidTextValue(), QString());
        fx.document.sysValues = true;
        auto fromInternal = fx.NewAmount(c.dec, c.step, c.trunc);
        fromInternal->SetAsTekst(c.internal);
        EXPECT_EQ(fromInternal->GetAsKwota(), c.stored);
        auto fromModule = fx.NewAmount(c.dec, c.step, c.trunc);
        fromModule->SetValueAsText(c.module);
        EXPECT_EQ(fromModule->GetAsKwota(), c.stored);
        auto fromRecord = fx.NewAmount(c.dec, c.step, c.trunc);
        fromRecord->SetAsDataRW(&record);
        EXPECT_EQ(fromRecord->GetAsKwota(), c.stored);
        EXPECT_EQ(fx.document.InternalDecimalSeparator(), QChar(0x00B7)); // given back after the copy
    }
}

TEST(AmountField, UnroundedValueOnlyWhileChangedByCalculation)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    field->SetAsKwota(10.005L);
    EXPECT_EQ(field->GetAsKwota(), 10.01L);
    // The flag comes after the value was set, yet the getter now returns 10.005. The setter
    // therefore must not throw the unrounded value away when it rounds to 10.01.
    field->SetZmienioneObliczane(true);
    EXPECT_EQ(field->GetAsKwota(), 10.005L);
    EXPECT_EQ(field->GetAsNumer(), 10);
    field->SetAsKwota(2.5L);
    EXPECT_EQ(field->GetAsNumer(), 2); // halves to even
}

// Without a step the value is kept by its bytes and compared by them: the field ends
// as the floating-point rules of the setter say, for every kind of value (a NaN is
// never equal to itself, the zeros are equal, the stored zero is +0).
TEST(AmountField, AValueKeptByItsBytesFollowsTheFloatingPointRules)
{
    using L = std::numeric_limits<long double>;
    // The last four are raw x87 patterns. The first two share a significand under exponents 0 and
    // 1, which the format reads as one number in different bytes. The other two have the top
    // significand bit clear under a nonzero exponent, which makes them invalid encodings.
    const long double values[] = {0.0L,
                                  -0.0L,
                                  1.5L,
                                  -1.5L,
                                  1.5L + L::epsilon(),
                                  L::denorm_min(),
                                  L::min(),
                                  L::max(),
                                  L::infinity(),
                                  -L::infinity(),
                                  L::quiet_NaN(),
                                  -L::quiet_NaN(),
                                  calc::ValueOf({uint64_t(1) << 63 | 5, 0}),
                                  calc::ValueOf({uint64_t(1) << 63 | 5, 1}),
                                  calc::ValueOf({5, 1}),
                                  calc::ValueOf({7, 0x7FFF})};
    // Compares representations, because == would call +0 and -0 the same and a NaN different from
    // itself. Taking the two parts also leaves out the padding of a long double.
    auto bytes = [](long double v) {
        const calc::TExtendedBits b = calc::BitsOf(v);
        return std::make_pair(b.significand, b.signExponent);
    };
    // Runs the 16 x 16 ordered pairs, a value following itself included, with a new field for each
    // pair.
    for (size_t i = 0; i < std::size(values); ++i)
        for (size_t j = 0; j < std::size(values); ++j) {
            SCOPED_TRACE(testing::Message() << "from " << i << " to " << j);
            AmountFixture fx;
            auto field = fx.NewAmount(2, 0);
            field->SetAsKwota(values[i]);
            // The first assignment may have marked the field as modified; clearing the mark makes
            // the last check depend on the second assignment alone.
            field->SetModified(false);
            field->SetAsKwota(values[j]);
            const long double before = calc::RoundToStep(false, values[i], 0);
            const long double after = calc::RoundToStep(false, values[j], 0);
            EXPECT_EQ(bytes(field->GetAsKwota()), bytes(after));
            // The original keeps the bytes it was given even when the value counts as unchanged:
            // going from 0.0 to -0.0 leaves Modified false, but OrgValue must be -0.0.
            EXPECT_EQ(bytes(field->OrgValue()), bytes(values[j]));
            // Uses the plain floating-point comparison on purpose: setting the same NaN twice
            // counts as a change, +0 followed by -0 does not.
            EXPECT_EQ(field->GetModified(), after != before);
        }
}

TEST(AmountField, DashEndingOfWholeAmounts)
{
    AmountFixture fx;
    fx.settings.object->Set_zakanczanieKwotBezDec(true);
    auto field = fx.NewAmount();
    field->SetAsKwota(100);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"100,-"_qs);
    EXPECT_EQ(field->GetAsTekst(), u"100,-"_qs);
    field->SetAsKwota(100.5L);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"100,50"_qs);
    fx.document.sysValues = true;
    field->SetAsKwota(100);
    EXPECT_EQ(field->GetAsTekst(), u"100·00"_qs); // the machine text has no dash form
}

// Reading here has an effect beyond the field: it changes the settings object, which other fields
// created with it share. Both switches are set before the text, as the text has the machine
// separator and the change belongs to loading.
TEST(AmountField, ReadingTheDashFormWhileLoadingSwitchesTheEndingOn)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    fx.document.loading = true;
    fx.document.sysValues = true;
    field->SetAsTekst(u"100·-"_qs);
    EXPECT_EQ(field->GetAsKwota(), 100);
    EXPECT_TRUE(fx.settings.object->Get_zakanczanieKwotBezDec());
}

TEST(AmountField, ParsingDisplayTextsAndInvalidText)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    // An amount accepts grouping blanks even through SetAsTekst; the whole-number field takes them
    // only through SetInputText.
    field->SetAsTekst(u"1 234,56"_qs);
    EXPECT_EQ(field->GetAsKwota(), 1234.56L);
    EXPECT_TRUE(field->GetWartoscPelna());
    // Unreadable text does not leave the previous 1234.56 in place: the value drops to 0 and the
    // text is kept aside for the message that Test() builds.
    field->SetAsTekst(u"abc"_qs);
    EXPECT_EQ(field->GetAsKwota(), 0);
    EXPECT_EQ(field->GetInvalidTextValue(), u"abc"_qs);
    EXPECT_TRUE(field->IsValueError());
    EXPECT_FALSE(field->Test());
    EXPECT_EQ(ErrorTexts(*field), QStringList{u"Tekstu \"abc\" nie można przetłumaczyć na kwotę."_qs});

    // Typed through the input path the formula's message goes with it.
    auto typed = fx.NewAmount();
    // The unclosed bracket makes the formula fail. ErrorText then holds the reason, which Test()
    // appends after a dash, where the message for SetAsTekst above ends with a full stop.
    typed->SetInputText(u"(2"_qs);
    EXPECT_EQ(typed->GetInvalidTextValue(), u"(2"_qs);
    EXPECT_FALSE(typed->ErrorText().isEmpty());
    typed->Test();
    ASSERT_EQ(typed->ErrCount(), 1);
    EXPECT_TRUE(typed->GetErrs(0).tx.startsWith(u"Tekstu \"(2\" nie można przetłumaczyć na kwotę - \""_qs));

    // A formula is evaluated with its blanks removed.
    typed->SetInputText(u"2 * 3"_qs);
    EXPECT_EQ(typed->GetAsKwota(), 6);
    EXPECT_EQ(typed->GetInputText(), u"2 * 3"_qs);
    EXPECT_EQ(typed->GetInvalidTextValue(), QString());

    // The empty text empties the field.
    typed->SetAsTekst(QString());
    EXPECT_EQ(typed->GetAsKwota(), 0);
    EXPECT_FALSE(typed->GetWartoscPelna());
}

// By default a zero amount gives an empty text in both forms, so an empty display does not prove
// that nothing was set.
TEST(AmountField, ZeroIsEmptyUnlessShown)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    field->SetAsKwota(0);
    EXPECT_EQ(field->GetTekstWyswietlany(), QString());
    EXPECT_EQ(field->GetAsTekst(), QString());
    fx.document.zeroAmounts = true;
    // Passes through 1 so that the following 0 is a real change of value made under the new
    // switch.
    field->SetAsKwota(1);
    field->SetAsKwota(0); // filled now that zeros are shown
    EXPECT_EQ(field->GetTekstWyswietlany(), u"0,00"_qs);
}

// A maximum length switches grouping off, hence "12345,00" and not "12 345,00". The five digits
// before the comma would fit the limit, so the message shows that the decimals count too.
TEST(AmountField, LengthCheckOnBoxedDigits)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    field->SetMaxLength(5);
    field->SetAsKwota(12345);
    EXPECT_EQ(field->GetTekstWyswietlany(), u"12345,00"_qs);
    field->Test();
    EXPECT_EQ(ErrorTexts(*field), QStringList{u"Liczba nie powinna mieć więcej niż 5 cyfr i znaków."_qs});
}

TEST(AmountField, CompareAsKwotaTolerance)
{
    AmountFixture fx;
    auto field = fx.NewAmount(4, 0);
    field->SetAsKwota(1);
    EXPECT_EQ(field->CompareAsKwota(1.00005L), 0);
    EXPECT_NEAR(double(field->CompareAsKwota(0.9998L)), 0.0002, 1e-12);
    EXPECT_NEAR(double(field->CompareAsProcent(0.9999999L)), 1e-7, 1e-12);
}

TEST(AmountField, RangeMessages)
{
    // A value outside the outer limits gets only that message, not the one for the field's own
    // limit as well: 1e16 against a maximum of 100 reports %2 alone. With negatives true a value
    // of -5 is reported, with false it passes although the minimum is 0. The placeholders are
    // filled in below, as the number format depends on the settings.
    struct Case
    {
        long double min, max, value;
        bool negatives;
        QString expected; // empty: no message
    } cases[] = {
        {0, 100, 150, false, u"Wartość nie powinna być większa od %1."_qs},
        {0, 100, 100.00005L, false, QString()}, // within the tolerance
        {0, 100, 1e16L, false, u"Wartość nie może być większa od %2."_qs},
        {0, 100, -5, true, u"Wartość nie powinna być ujemna."_qs},
        {0, 100, -5, false, QString()},
        {0, 100, -1e16L, false, u"Wartość nie może być mniejsza niż %3."_qs},
        {10, 100, 5, false, u"Wartość nie powinna być mniejsza niż %4."_qs},
        {10, 100, -1e16L, true, u"Wartość nie może być mniejsza niż %3."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.value));
        AmountFixture fx;
        fx.document.negatives = c.negatives;
        // Step 0 is needed here: rounding to 0.01 would turn 100.00005 into 100 and the tolerance
        // would not be exercised.
        auto field = fx.NewAmount(2, 0);
        field->SetMinUnits(c.min);
        field->SetMaxUnits(c.max);
        field->SetAsKwota(c.value);
        field->Test();
        QStringList expected;
        auto& s = *fx.settings.get();
        if (!c.expected.isEmpty())
            expected << QString(c.expected)
                            .replace(u"%1"_qs, calc::FormatAmountForSettings(s, 100))
                            .replace(u"%2"_qs, calc::FormatAmountForSettings(s, 922337203685476.5807L))
                            .replace(u"%3"_qs, calc::FormatAmountForSettings(s, -922337203685476.5807L))
                            .replace(u"%4"_qs, calc::FormatAmountForSettings(s, 10));
        QStringList got = ErrorTexts(*field);
        // Length messages start with this word and are dropped, so that just the range messages
        // are compared.
        got.removeIf([](const QString& t) { return t.startsWith(u"Liczba"_qs); });
        EXPECT_EQ(got, expected);
    }
}

// With false given to the settings, unreadable text raises no message and Test() still returns
// true.
TEST(AmountField, NoChecksWithoutTheTestSwitch)
{
    TTypedFakeFields document;
    TTypedSettings settings(false);
    auto field = NewTyped<TKwotaField>(&document, 1, settings.get());
    field->SetAsTekst(u"abc"_qs);
    EXPECT_TRUE(field->Test());
    EXPECT_EQ(field->ErrCount(), 0);
}

TEST(AmountField, CurrencyLimitsAreUnitsWhereverTheyAreSet)
{
    AmountFixture fx;
    auto field = fx.NewAmount();
    EXPECT_EQ(field->GetMax(), platform::Currency::FromRaw(INT64_MAX)); // created at the Currency maximum
    IntfPtr<interfaces::IFormularzeZUV_CurrencyValue> value;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(field.Get()), value));
    // Currency keeps four decimals in a scaled integer, so 100 is 1000000 in raw form. The field
    // must hold the 100.
    value->SetMax(platform::Currency::FromInt(100));
    EXPECT_EQ(field->MaxUnits(), 100);
    EXPECT_EQ(value->GetMax(), platform::Currency::FromInt(100));
    field->SetMaxUnits(1e30L); // beyond Currency: held at its end
    EXPECT_EQ(value->GetMax(), platform::Currency::FromRaw(INT64_MAX));

    // A percent limit set through the Currency interface is 100, not 100 x 10000.
    TTypedFakeFields document;
    auto percent = NewTyped<TProcentField>(&document, 2, fx.settings.get());
    IntfPtr<interfaces::IFormularzeZUV_CurrencyValue> asCurrency;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(percent.Get()), asCurrency));
    asCurrency->SetMax(platform::Currency::FromInt(100));
    IntfPtr<interfaces::IFormularzeZUV_FloatValue> asFloat;
    ASSERT_TRUE(platform::Supports(static_cast<calc::TTecla3Field*>(percent.Get()), asFloat));
    EXPECT_EQ(asFloat->GetMax(), 100);
    // With a limit wrongly scaled to 1000000 this 150 would pass without a message.
    percent->SetAsProcent(150);
    percent->Test();
    EXPECT_EQ(ErrorTexts(*percent),
              QStringList{u"Wartość nie powinna być większa od %1."_qs.arg(
                  calc::FormatAmountForSettings(*fx.settings.get(), 100))});
}

// A percent field rounds like an amount, but the calculation flag does not bring back the
// unrounded value: 12.345 reads as 12.35. Its maximum starts at its own upper bound, and its
// message for unreadable text has different wording.
TEST(PercentField, LimitsMessagesAndValue)
{
    AmountFixture fx;
    auto percent = NewTyped<TProcentField>(&fx.document, 2, fx.settings.get());
    EXPECT_EQ(percent->MaxUnits(), TProcentField::UpperBound());
    percent->SetDec(2);
    percent->SetRound(0.01);
    percent->SetAsProcent(12.345L);
    percent->SetZmienioneObliczane(true);
    EXPECT_EQ(percent->GetAsKwota(), 12.35L); // never the unrounded value
    EXPECT_EQ(percent->GetTekstWyswietlany(), u"12,35"_qs);
    percent->SetAsTekst(u"abc"_qs);
    percent->Test();
    EXPECT_EQ(ErrorTexts(*percent), QStringList{u"Tekstu \"abc\" nie można przetłumaczyć na wartość liczbową."_qs});
}

} // namespace
