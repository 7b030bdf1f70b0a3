/*
 * Exercises a field that holds a text but can be written and read as an amount, a number, a bit
 * set or a date. The conversions go through the text and follow the settings, so tests write with
 * one accessor and check with another. The remaining tests look at the side effects of a write:
 * the display and typed texts, the modified flag, the copies to duplicate fields and the errors
 * that Test reports. The fixture gives the field one fake document and one settings object, and
 * tests flip flags on these between writes, so the order of the steps matters.
 */
#include "calc/fields/textfield.h"

#include "platform/runtime/datetime.h"
#include "tests/calc/fields/valuedocfake.h"

#include <gtest/gtest.h>

namespace {

using calc::TTekstField;
using platform::IntfPtr;
using testsupport::NewSettings;
using testsupport::NewTyped;

class TextField : public ::testing::Test
{
protected:
    TextField()
    {
        // Expected texts below rest on these three settings: 1234.5 is written as "1 234,50".
        settings->znakDziesietny = QStringLiteral(",");
        settings->znakTysiecy = QStringLiteral(" ");
        settings->dokladnoscKwot = 2;
        field = NewTyped<TTekstField>(&doc, 7, settings.Get());
    }
    testsupport::TValueFields doc;
    IntfPtr<testsupport::FakeRObjectPolaFormul> settings = NewSettings();
    IntfPtr<TTekstField> field;
};

TEST_F(TextField, ReadsAmountsWithEitherSeparatorPair)
{
    const struct
    {
        const char16_t* text;
        double amount;
    } cases[] = {
        {u"", 0},
        {u"1234,56", 1234.56}, // the settings' separators
        {u"1 234,56", 1234.56}, // the settings' separators with grouping
        {u"1\u00B75", 1.5}, // the internal separators
        {u"12.5", 12.5}, // the second pair
        {u"1.234,56", 1234.56}, // both signs: the last one is decimal
        {u"1,234.56", 1234.56}, // both signs the other way round
        {u"1,234,567.5", 1234567.5}, // grouping repeated
        {u"abc", 0},
    };
    // The same field is reused, so each row also replaces the text of the one before. A text that
    // is no amount reads as 0 instead of raising.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        field->SetAsTekst(QString::fromUtf16(c.text));
        // EXPECT_DOUBLE_EQ allows for rounding, which values such as 1234.56 need because they
        // have no exact binary form.
        EXPECT_DOUBLE_EQ(double(field->GetAsKwota()), c.amount);
    }
}

TEST_F(TextField, WritesAmountsAndNumbersWithTheSettingsZeros)
{
    // Some text has to be there first, or the empty result after writing zero would prove nothing.
    field->SetAsTekst(QStringLiteral("x"));
    field->SetAsKwota(0);
    EXPECT_EQ(field->GetAsTekst(), QString());
    // With this switch off a zero amount is written as an empty text; with it on, as "0,00".
    settings->czyZeraKwotWidoczne = true;
    field->SetAsKwota(0);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("0,00"));
    field->SetAsKwota(1234.5L);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("1 234,50"));
    // A whole amount now ends in "-" in place of its decimals, so 12 becomes "12,-" and not
    // "12,00".
    settings->zakanczanieKwotBezDec = true;
    field->SetAsKwota(12);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("12,-"));

    // Numbers have a zero switch of their own: the one for amounts is already on here, and the
    // zero still gives an empty text.
    field->SetAsNumer(0);
    EXPECT_EQ(field->GetAsTekst(), QString());
    settings->czyZeraNumerowWidoczne = true;
    field->SetAsNumer(0);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("0"));
    // Too large for 32 bits, so a narrowing anywhere on the way through the text would show.
    field->SetAsNumer(-9000000000LL);
    EXPECT_EQ(field->GetAsNumer(), -9000000000LL);
}

TEST_F(TextField, ReadsNumbersWithoutSpacesOnlyWhileTesting)
{
    // The blank in "1 000" is dropped only in test mode; outside it the text reads as 0. Letters
    // are refused in both modes' terms of parsing, so "12a" gives 0 even while testing.
    const struct
    {
        const char16_t* text;
        bool test;
        int64_t number;
    } cases[] = {{u"  ", false, 0},    {u"42", false, 42},     {u"-7", false, -7},
                 {u"1 000", false, 0}, {u"1 000", true, 1000}, {u"12a", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        settings->czyTest = c.test;
        field->SetAsTekst(QString::fromUtf16(c.text));
        EXPECT_EQ(field->GetAsNumer(), c.number);
    }
}

TEST_F(TextField, RoundTripsBitsAndDates)
{
    calc::TBitsValue bits;
    // The position of a character is its member number: members 1 and 3 give "0101", which ends at
    // the highest member.
    bits.set(1).set(3);
    field->SetAsBits(bits);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("0101"));
    EXPECT_EQ(field->GetAsBits(), bits);
    field->SetAsTekst(QStringLiteral("1100"));
    EXPECT_EQ(field->GetAsBits(), calc::TBitsValue().set(1)); // the first character stands for no member
    // An empty set is written as an empty text, unlike a switch group, which writes "00".
    field->SetAsBits(calc::TBitsValue());
    EXPECT_EQ(field->GetAsTekst(), QString());

    // Writing and reading the date both depend on this pattern and separator, so they are set
    // before the round trip.
    settings->formatDatyFormul = QStringLiteral("dd-mm-yyyy");
    settings->separatorDaty = u'-';
    const platform::TDateTime date = platform::EncodeDate(2024, 12, 31);
    field->SetAsData(date);
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("31-12-2024"));
    EXPECT_EQ(field->GetAsData(), date);
    field->SetAsTekst(QStringLiteral("not a date"));
    // Zero is the answer for a text that cannot be read as a date; nothing is raised.
    EXPECT_EQ(field->GetAsData(), 0);
}

TEST_F(TextField, WhileDisplayTextsAreFormattedOnlyTheDisplayTextChanges)
{
    field->SetAsTekst(QStringLiteral("Warszawa"));
    // Cleared so that the flag checked below can only come from the write made during formatting.
    field->SetModified(false);
    // From here a write lands in the display text and leaves the stored value alone, yet it still
    // marks the field as modified.
    doc.formatting = true;
    field->SetAsTekst(QStringLiteral("WARSZAWA"));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("Warszawa"));
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("WARSZAWA"));
    EXPECT_TRUE(field->GetJestTekstWyswietlany());
    EXPECT_TRUE(field->GetModified());

    // Formatting is still on, but with this setting the write reaches the stored value as well as
    // the display text.
    settings->orgValueWrite = true;
    field->SetAsTekst(QStringLiteral("Kraków"));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("Kraków"));
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("Kraków"));
}

TEST_F(TextField, DuringACalculationSpacingAloneIsNoChange)
{
    // The first two rows differ only in a no-break space or a line break, so a calculation leaves
    // the held text untouched. The third row repeats the first outside a calculation, where the
    // same difference counts as a change.
    const struct
    {
        const char16_t* held;
        const char16_t* written;
        bool calculating;
        bool modified;
    } cases[] = {
        {u"Jan Kowalski", u"Jan\u00A0Kowalski", true, false},
        {u"ul. Polna 1\r\n00-001", u"ul. Polna 100-001", true, false},
        {u"Jan Kowalski", u"Jan\u00A0Kowalski", false, true},
        {u"Jan Kowalski", u"Jan Nowak", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.written).toStdString());
        // The held text is stored with the calculation off, so it goes in exactly, whatever the
        // previous row left.
        doc.calculating = false;
        field->SetAsTekst(QString::fromUtf16(c.held));
        field->SetModified(false);
        doc.calculating = c.calculating;
        field->SetAsTekst(QString::fromUtf16(c.written));
        EXPECT_EQ(field->GetModified(), c.modified);
        // A write taken as no change must not alter the spacing either, so the held text is
        // expected back character for character.
        EXPECT_EQ(field->GetAsTekst(), QString::fromUtf16(c.modified ? c.written : c.held));
    }
}

TEST_F(TextField, InputTextBecomesTheValueAndStays)
{
    field->SetInputText(QStringLiteral("Nowak"));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("Nowak"));
    EXPECT_EQ(field->GetInputText(), QStringLiteral("Nowak"));
    EXPECT_FALSE(field->GetEmptyValue());
    EXPECT_TRUE(field->GetModified());
    // A value written later drops the input text, unless the calculation wrote it.
    field->SetAsTekst(QStringLiteral("Kowal"));
    EXPECT_EQ(field->GetInputText(), QString());
}

TEST_F(TextField, ChecksTheLengthOfValueOrOutsideDisplayText)
{
    settings->czyTest = true;
    field->SetNrPolaUzytkownika(QStringLiteral("12"));
    const QString fortyOne(41, u'a');
    // The limit is inclusive: 40 characters pass at 40 and 41 fail. A maximum of 0 means no limit,
    // and 1 has a message of its own. A display text set from outside is measured instead of the
    // value: "abcdef" passes at 3 because "abc   " is shown, while "a" fails because "abcd" is.
    const struct
    {
        int32_t max;
        QString value;
        QString display; // set from outside when not empty
        QString message;
    } cases[] = {
        {1, QStringLiteral("ab"), QString(), QStringLiteral("W poz.12 tekst powinien mieć tylko 1 znak.")},
        {40, fortyOne, QString(),
         QStringLiteral("W poz.12 tekst jest zbyt długi. Maksymalna długość tekstu to 40 zn.")},
        {40, QString(40, u'a'), QString(), QString()},
        {3, QStringLiteral("abcdef"), QStringLiteral("abc   "), QString()}, // trailing blanks do not count
        {3, QStringLiteral("a"), QStringLiteral("abcd"),
         QStringLiteral("W poz.12 tekst jest zbyt długi. Maksymalna długość tekstu to 3 zn.")},
        {0, fortyOne, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        field->SetAsTekst(c.value); // clears the errors
        field->SetMaxLength(c.max);
        if (!c.display.isEmpty())
            field->SetTekstWyswietlany(c.display);
        field->Test();
        if (c.message.isEmpty()) {
            EXPECT_EQ(field->ErrCount(), 0);
        } else {
            // ASSERT rather than EXPECT, so that the first error is not read when there is none.
            ASSERT_EQ(field->ErrCount(), 1);
            EXPECT_EQ(field->GetErrs(0).tx, c.message);
            EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_BladSysMid);
        }
    }
}

TEST_F(TextField, CopiesItsTextToDuplicateFields)
{
    const auto other = NewTyped<TTekstField>(&doc, 8, settings.Get());
    // Fields 7 and 8 are linked by the shared printed number and the flag, not by their field
    // numbers. They must be in the document's list to be found.
    for (TTekstField* f : {field.Get(), other.Get()}) {
        f->SetNrPolaUzytkownika(QStringLiteral("A1"));
        f->SetIsDuplicateField(true);
        doc.fields.push_back(f);
    }
    field->SetAsTekst(QStringLiteral("Gdańsk"));
    EXPECT_EQ(other->GetAsTekst(), QStringLiteral("Gdańsk"));
    // The copy must leave the receiver's flag on, or the write below would not travel back.
    EXPECT_TRUE(other->GetIsDuplicateField());
    // The other direction, and through SetValue, which has to copy just as SetAsTekst does.
    other->SetValue(QStringLiteral("Sopot"));
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("Sopot"));
}

TEST_F(TextField, AnswersItsValueInterfaces)
{
    field->SetAsTekst(QStringLiteral("abc"));
    IntfPtr<interfaces::IFormularzeZUV_TextValue> text;
    ASSERT_TRUE(platform::Supports<interfaces::IFormularzeZUV_TextValue>(
        static_cast<interfaces::IFormularzeZUV_DataField*>(field.Get()), text));
    EXPECT_EQ(text->GetValue(), QStringLiteral("abc"));
    EXPECT_EQ(text->ValueType(), interfaces::vt_Text);
    EXPECT_FALSE(text->IsNull());
    // A null text is accepted and makes the field null; it is not turned into some default.
    text->SetValue(QString());
    EXPECT_TRUE(field->IsNull());

    // The conversion is the document's setting (see the engine document's tests); a
    // field without a document has none.
    EXPECT_FALSE(field->GetConvert32To160());
    // Allowing two lines does not switch the conversion on by itself.
    field->SetMaxLines(2);
    EXPECT_FALSE(field->GetConvert32To160());
}

} // namespace
