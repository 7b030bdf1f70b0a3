/*
 * Feeds texts and dates to a date field and checks the stored date, the text forms it gives back,
 * the displayed text and the recorded errors. A test builds its fields through one fixture helper,
 * which ties them to a shared fake document and shared settings. The document's sysValues switch
 * selects between the field's own format and the internal year-first form with "~", so it must be
 * set before the call it is meant to affect. The clock is pinned because both a missing year and a
 * two-digit year are resolved against the current date.
 */
#include "calc/fields/datefield.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "tests/calc/fields/valuedocfake.h"

#include <gtest/gtest.h>

namespace {

using calc::TDataField;
using platform::EncodeDate;
using platform::IntfPtr;
using testsupport::NewSettings;
using testsupport::NewTyped;

// Every case runs on 15 June 2026.
class DateField : public ::testing::Test
{
protected:
    // With 2026 as the current year, the two-digit window ends at 2036, and a day-and-month text
    // lands in 2026.
    platform::ScopedClock clock_{EncodeDate(2026, 6, 15)};

    // The modified flag is cleared last, after the format and separator are set, so a test starts
    // from an unmodified field. The field is built on the address of doc, so it must not outlive
    // the fixture; a local in the test body meets that.
    IntfPtr<TDataField> Field(const QString& format, QChar separator = u'-')
    {
        auto f = NewTyped<TDataField>(&doc, 3, settings.Get());
        f->SetFormatDaty(format);
        f->SetSeparatorDaty(separator);
        f->SetModified(false);
        return f;
    }

    testsupport::TValueFields doc;
    IntfPtr<testsupport::FakeRObjectPolaFormul> settings = NewSettings();
};

TEST_F(DateField, TwoDigitYearsLandWithinTenYearsAhead)
{
    // The limit is the clock's year plus ten: 36 gives 2036, while 37 would be eleven years ahead
    // and falls back to 1937. A year already written in full, such as 2024, passes unchanged.
    const int cases[][2] = {{30, 2030}, {36, 2036}, {37, 1937}, {0, 2000}, {99, 1999}, {2024, 2024}};
    for (const auto& c : cases)
        EXPECT_EQ(TDataField::WidenYear(c[0]), c[1]) << c[0];

    // Through the month-and-year pattern, once the plain reading (month and day of the
    // current year) has failed.
    const auto field = Field(QStringLiteral("mm-yyyy"));
    // May has no 37th day, so the text is read as month 5 of year 37. The pattern carries no day,
    // so the date becomes the first of May 1937.
    field->SetAsTekst(QStringLiteral("05-37"));
    EXPECT_EQ(field->GetAsData(), EncodeDate(1937, 5, 1));
    // February has no 30th day either, so 30 becomes the year 2030.
    field->SetAsTekst(QStringLiteral("02-30"));
    EXPECT_EQ(field->GetAsData(), EncodeDate(2030, 2, 1));
    field->SetAsTekst(QStringLiteral("05-30")); // 30 May of the clock's year
    EXPECT_EQ(field->GetAsData(), EncodeDate(2026, 5, 30));
}

TEST_F(DateField, ParsesFullAndPartialDates)
{
    // Parts that the text lacks are filled in. A missing day or month becomes 1, and a day with a
    // month takes the clock's year, but a month alone gets 1900: "11" gives 1 November 1900.
    const struct
    {
        const char16_t* format;
        bool sys;
        const char16_t* text;
        platform::TDateTime date;
    } cases[] = {
        {u"dd-mm-yyyy", false, u"31-12-2024", EncodeDate(2024, 12, 31)}, // the field's format
        {u"dd-mm-yyyy", true, u"2024-12-31", EncodeDate(2024, 12, 31)}, // the internal format, directly
        {u"dd-mm-yyyy", true, u"2024~12~31", EncodeDate(2024, 12, 31)}, // the internal separator
        {u"dd-mm-yyyy", true, u"31-12-2024", EncodeDate(2024, 12, 31)}, // the format written backwards
        {u"dd-mm-yyyy", false, u" 1999 ", EncodeDate(1999, 1, 1)}, // four digits and nothing else
        {u"dd-mm", false, u"24-12", EncodeDate(2026, 12, 24)}, // day and month of the clock's year
        {u"mm-dd", false, u"12-24", EncodeDate(2026, 12, 24)},
        {u"yyyy-mm", false, u"2024-07", EncodeDate(2024, 7, 1)},
        {u"mm", false, u"11", EncodeDate(1900, 11, 1)},
        {u"yyyy", false, u"2012", EncodeDate(2012, 1, 1)},
        {u"dd-mm-yyyy", false, u"01.02.2003", EncodeDate(2003, 2, 1)}, // "." between digits as the separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " in " + QString::fromUtf16(c.format).toStdString());
        const auto field =
            Field(QString::fromUtf16(c.format), QString::fromUtf16(c.format).contains(u'/') ? u'/' : u'-');
        // The document is shared by the whole table, so the mode is set on each pass, before the
        // text is read; otherwise the previous row's mode would carry over.
        doc.sysValues = c.sys;
        field->SetAsTekst(QString::fromUtf16(c.text));
        // Empty here means the text was understood; a failed reading would leave the typed text in
        // this place.
        EXPECT_EQ(field->GetInvalidTextValue(), QString());
        EXPECT_EQ(field->GetAsData(), c.date);
        EXPECT_FALSE(field->GetEmptyValue());
    }
}

TEST_F(DateField, AnUnreadableDateStaysAsInvalidText)
{
    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    // A valid date is stored first, to show that a failed reading drops the old value instead of
    // keeping it.
    field->SetAsData(EncodeDate(2024, 1, 1));
    field->SetAsTekst(QStringLiteral("32-13-2024"));
    EXPECT_TRUE(field->GetEmptyValue());
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->GetInvalidTextValue(), QStringLiteral("32-13-2024"));
    // The typed text stays available for correction through GetAsTekst, while the displayed text
    // is replaced by a marker.
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("32-13-2024"));
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("-!!-"));

    field->Test();
    EXPECT_EQ(field->ErrCount(), 0); // only with the test switch on
    // The field is already built, yet the next Test() obeys the new setting, so the switch is
    // looked up when the test runs.
    settings->czyTest = true;
    field->Test();
    // An assertion that stops the test, because the lines below index the first error.
    ASSERT_EQ(field->ErrCount(), 1);
    EXPECT_EQ(field->GetErrs(0).tx, QStringLiteral("Tekstu \"32-13-2024\" nie można przetłumaczyć na datę."));
    EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_blad2);

    // A cross-out mark is shown as typed and not reported.
    const auto marked = Field(QStringLiteral("dd-mm-yyyy"));
    marked->SetAsTekst(QStringLiteral("X"));
    EXPECT_EQ(marked->GetTekstWyswietlany(), QStringLiteral("X"));
    // The test switch is still on from above, so the zero count comes from the mark itself and not
    // from disabled testing.
    marked->Test();
    EXPECT_EQ(marked->ErrCount(), 0);
}

TEST_F(DateField, ClearingMakesTheValueUnassigned)
{
    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    EXPECT_TRUE(field->GetEmptyValue());
    // A real date goes in first, so that the empty text has something to clear.
    field->SetAsTekst(QStringLiteral("01-02-2003"));
    field->SetAsTekst(QString());
    EXPECT_TRUE(field->GetEmptyValue());
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->GetAsTekst(), QString());
    // An unassigned date must also give an empty text in the system mode, not some formatted
    // default date.
    doc.sysValues = true;
    EXPECT_EQ(field->GetValueAsText(), QString());
    EXPECT_EQ(field->GetAsTekst(), QString());
}

TEST_F(DateField, SystemTextsRoundTrip)
{
    const struct
    {
        const char16_t* format;
        // The dates hold 1 in the parts their format cannot carry. "12-2024" is read back as 1
        // December 2024, so any other day would be lost on the way.
        platform::TDateTime date;
        const char16_t* text;
    } cases[] = {
        {u"dd-mm-yyyy", EncodeDate(2024, 12, 31), u"31-12-2024"},
        {u"mm-yyyy", EncodeDate(2024, 12, 1), u"12-2024"},
        {u"yyyy", EncodeDate(2024, 1, 1), u"2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        const auto field = Field(QString::fromUtf16(c.format));
        field->SetAsData(c.date);
        // Both the writing field and its copy belong to this document, so one switch covers both
        // halves of the round trip.
        doc.sysValues = true;
        EXPECT_EQ(field->GetValueAsText(), QString::fromUtf16(c.text));
        const auto copy = Field(QString::fromUtf16(c.format));
        copy->SetValueAsText(field->GetValueAsText());
        EXPECT_EQ(copy->GetAsData(), c.date);
        // Reset so that the next pass stores its date in the ordinary mode again.
        doc.sysValues = false;
    }

    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    field->SetAsData(EncodeDate(2024, 3, 9));
    doc.sysValues = true;
    // In the same mode GetValueAsText keeps the field's own format, as in the table above, whereas
    // GetAsTekst turns to the internal form: 9 March 2024 becomes "2024~03~09".
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("2024~03~09"));
    doc.sysValues = false;
    EXPECT_EQ(field->GetAsTekst(), QStringLiteral("09-03-2024"));
}

TEST_F(DateField, DisplaysInItsFormatOrTheTypedInputWhileLocked)
{
    // The format is written with "/" but the separator is ".", so the display shows which one
    // wins: 31.12.2024 uses the separator.
    const auto field = Field(QStringLiteral("dd/mm/yyyy"), u'.');
    field->SetInputText(QStringLiteral("2024~12~31"));
    EXPECT_EQ(field->GetAsData(), EncodeDate(2024, 12, 31));
    EXPECT_TRUE(field->GetWartoscPelna());
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("31.12.2024"));

    field->SetObliczeniaZablokowane(true);
    field->SetInputText(QStringLiteral("2023~01~05"));
    // With calculations locked the display still follows the newest input: 5 January 2023 appears,
    // in the field's format, and not the earlier 31.12.2024.
    EXPECT_EQ(field->GetTekstWyswietlany(), QStringLiteral("05.01.2023"));
}

TEST_F(DateField, InputTextIsReadInTheInternalFormat)
{
    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    field->SetInputText(QStringLiteral("2024-12-31"));
    EXPECT_EQ(field->GetAsData(), EncodeDate(2024, 12, 31));
    // The input comes back as typed, with "-", and is not rewritten with the internal "~".
    EXPECT_EQ(field->GetInputText(), QStringLiteral("2024-12-31"));
    EXPECT_FALSE(doc.sysValues); // the mode is restored

    field->SetInputText(QStringLiteral("/"));
    EXPECT_EQ(field->GetInvalidTextValue(), QStringLiteral("/"));
    field->SetInputText(QString());
    EXPECT_TRUE(field->GetEmptyValue());
    EXPECT_TRUE(field->GetIsEmpty());
}

TEST_F(DateField, StoringTheHeldDateChangesNothing)
{
    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    field->SetInputText(QStringLiteral("2024~05~06"));
    // Cleared so that only the SetAsData calls below can raise it.
    field->SetModified(false);
    field->SetAsData(EncodeDate(2024, 5, 6));
    EXPECT_FALSE(field->GetModified());
    EXPECT_EQ(field->GetInputText(), QStringLiteral("2024~05~06"));
    field->SetAsData(EncodeDate(2024, 5, 7));
    EXPECT_TRUE(field->GetModified());
    // The typed input described 6 May. Once another date is stored it no longer matches the value,
    // so it is dropped.
    EXPECT_EQ(field->GetInputText(), QString());
}

TEST_F(DateField, AnswersItsPartsThroughTheDateValue)
{
    const struct
    {
        const char16_t* format;
        bool day, month, year;
        // The number of year letters in the format: "YY" gives 2 and "y" gives 1. Upper and lower
        // case count alike.
        int yearLen;
    } cases[] = {{u"dd-MM-yyyy", true, true, true, 4},
                 {u"MM-YY", false, true, true, 2},
                 {u"dd", true, false, false, 0},
                 {u"y", false, false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        const auto field = Field(QString::fromUtf16(c.format));
        IntfPtr<interfaces::IFormularzeZUV_DateValue> value;
        ASSERT_TRUE(platform::Supports<interfaces::IFormularzeZUV_DateValue>(
            static_cast<interfaces::IFormularzeZUV_DataField*>(field.Get()), value));
        EXPECT_EQ(value->DayExists(), c.day);
        EXPECT_EQ(value->MonthExists(), c.month);
        EXPECT_EQ(value->YearExists(), c.year);
        EXPECT_EQ(field->YearLen(), c.yearLen);
        EXPECT_EQ(value->ValueType(), interfaces::vt_Date);
        // The whole date is kept even when the format names just one part: with "dd" the month and
        // the year 2020 survive as well.
        value->SetValue(EncodeDate(2020, 2, 29));
        EXPECT_EQ(field->GetAsData(), EncodeDate(2020, 2, 29));
    }
}

TEST_F(DateField, AnAliasReadsAndWritesTheMainFieldsDate)
{
    const auto field = Field(QStringLiteral("dd-mm-yyyy"));
    const auto alias = calc::NewTypedAlias(4, &doc, field.Get(), 2);
    ASSERT_TRUE(alias);
    IntfPtr<interfaces::IFormularzeZUV_DateValue> value;
    ASSERT_TRUE(platform::Supports<interfaces::IFormularzeZUV_DateValue>(
        static_cast<interfaces::IFormularzeZUV_DataField*>(alias.Get()), value));
    // The write goes through the alias's interface, and the main field is then read directly,
    // which shows that the two share one date.
    value->SetValue(EncodeDate(2025, 1, 31));
    EXPECT_EQ(field->GetAsData(), EncodeDate(2025, 1, 31));
    // The alias was given no format of its own here, so the answer comes from the main field.
    EXPECT_EQ(value->DateFormat(), QStringLiteral("dd-mm-yyyy"));
    EXPECT_EQ(alias->ValueType(), interfaces::vt_Date);
}

} // namespace
