#include "calc/fields/tecla3field.h"
#include "calc/settings/robjectpolaformul.h"
#include "tests/calc/fields/fieldfakes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using calc::TFieldSetAsStringRec;
using platform::IntfPtr;
using testsupport::NewField;
using testsupport::TFakeFields;
using testsupport::TFakeRecord;
using testsupport::TTestField;
using namespace Qt::StringLiterals;

const QString kMid = QStringLiteral("\u00B7"); // the internal decimal separator
const QString kSub = QStringLiteral("\u02D9"); // the 8-bit line-break substitute
const QString kSubW = QStringLiteral("\u00FF"); // its wide twin

// The field is built on the document's address, so the document is declared first and destroyed
// last. The number 12 reappears in the error text of the type-mismatch test.
struct Fixture
{
    TFakeFields document;
    IntfPtr<TTestField> field = NewField(&document, 12);
};

// --- Writing ------------------------------------------------------------------------------

TEST(FieldValueText, WritesTheItemsInOrder)
{
    // An input or displayed text equal to the value is written as the short mark IT or OT. An item
    // with a comma, a space or a quote is quoted as a whole, with inner quotes doubled, so a "b"
    // becomes "V=a ""b""".
    struct Case
    {
        const char* name;
        QString value, input, shown;
        // Tells whether the display setter is called at all, so the other rows leave the field
        // without a displayed text.
        bool shownSet;
        QString note;
        bool lock;
        QString expected;
    } cases[] = {
        {"value and same input", u"12·50"_qs, u"12·50"_qs, {}, false, {}, false, u"V=12·50,IT"_qs},
        {"other input", u"12"_qs, u"10+2"_qs, {}, false, {}, false, u"V=12,I=10+2"_qs},
        {"shown equals value, marked", u"5"_qs, {}, u"5"_qs, true, {}, false, u"V=5,OT"_qs},
        {"shown differs", u"5"_qs, {}, u"5,00"_qs, true, {}, false, u"V=5,\"O=5,00\""_qs},
        {"note and lock", u"1"_qs, {}, {}, false, u"uwaga"_qs, true, u"V=1,N=uwaga,CL"_qs},
        {"quotes and spaces", u"a \"b\""_qs, {}, {}, false, {}, false, u"\"V=a \"\"b\"\"\""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.field->SetAsTekst(c.value);
        // The input is set after the value and does not replace it: 12 with the input 10+2 is
        // written as V=12,I=10+2.
        if (!c.input.isEmpty())
            f.field->SetInputText(c.input);
        if (c.shownSet)
            f.field->SetTekstWyswietlany(c.shown);
        f.field->SetNotes(c.note);
        f.field->SetCalcLock(c.lock);
        EXPECT_EQ(f.field->GetAsString(), c.expected);
    }
}

TEST(FieldValueText, EmptyValueWritesNoValueItem)
{
    Fixture f;
    EXPECT_EQ(f.field->GetAsString(), QString());
    f.field->SetTekstWyswietlany(u"x"_qs);
    EXPECT_EQ(f.field->GetAsString(), u"O=x"_qs);
    f.field->SetAsTekst(u"7"_qs);
    // The emptiness flag decides whether V is written, not the text: 7 was stored just before, and
    // still no V item appears.
    f.field->SetEmptyValue(true); // the value counts as empty; the displayed text stays
    EXPECT_EQ(f.field->GetAsString(), u"O=x"_qs);
}

TEST(FieldValueText, LineBreaksTravelAsTheSubstitute)
{
    Fixture f;
    f.field->SetAsTekst(u"a"_qs);
    f.field->SetNotes(u"pierwsza\r\ndruga"_qs);
    // The two characters of the line break become one substitute character, which needs no
    // quoting.
    EXPECT_EQ(f.field->GetAsString(), u"V=a,N=pierwsza"_qs + kSub + u"druga"_qs);

    auto other = NewField(&f.document, 13);
    // Reading turns the single substitute back into the full pair, so the note is the same in both
    // fields.
    other->SetAsString(f.field->GetAsString());
    EXPECT_EQ(other->GetNotes(), u"pierwsza\r\ndruga"_qs);
}

// --- Reading ------------------------------------------------------------------------------

TEST(FieldValueText, ParsesItemsByName)
{
    struct Case
    {
        QString text;
        // Items are taken from left to right, and IT copies the value read so far: in "V=1,IT"
        // that is 1, in "IT,V=1" it is still empty.
        QString t, it, ot, notes;
        // These flags record that an item was present, even with no text: a bare "V" sets jestT
        // and leaves t empty. Unknown names such as X, or v in lower case, set nothing.
        bool jestT, jestI, jestO, lock;
    } cases[] = {
        {u"V=1,IT"_qs, u"1"_qs, u"1"_qs, {}, {}, true, true, false, false},
        {u"IT,V=1"_qs, u"1"_qs, {}, {}, {}, true, true, false, false}, // IT before V: empty input
        {u"V=1,OT,CL"_qs, u"1"_qs, {}, u"1"_qs, {}, true, false, true, true},
        {u"\"V=a,b\" , I=c"_qs, u"a,b"_qs, u"c"_qs, {}, {}, true, true, false, false},
        {u"V=a b"_qs, u"a"_qs, {}, {}, {}, true, false, false, false}, // "b" is an item of its own
        {u"\"V=x\"\"y\""_qs, u"x\"y"_qs, {}, {}, {}, true, false, false, false},
        {u"\"V=open"_qs, u"open"_qs, {}, {}, {}, true, false, false, false},
        {u"v=1,X=2,V"_qs, {}, {}, {}, {}, true, false, false, false}, // names are exact; "V" alone
        {u"N=a"_qs + kSub + u"b"_qs, {}, {}, {}, u"a\r\nb"_qs, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TFieldSetAsStringRec rec;
        // Filled beforehand so that a text without a V item, such as the note-only case, shows
        // that the parser clears the record first.
        rec.t = u"stale"_qs;
        calc::ParseFieldValueText(c.text, rec);
        EXPECT_EQ(rec.t, c.t);
        EXPECT_EQ(rec.it, c.it);
        EXPECT_EQ(rec.ot, c.ot);
        EXPECT_EQ(rec.Notes, c.notes);
        EXPECT_EQ(rec.jestT, c.jestT);
        EXPECT_EQ(rec.jestI, c.jestI);
        EXPECT_EQ(rec.jestO, c.jestO);
        EXPECT_EQ(rec.CalcLock, c.lock);
    }
}

TEST(FieldValueText, RoundTripKeepsEverything)
{
    Fixture f;
    // Value, input and displayed text all differ, so the short marks IT and OT cannot apply and
    // each one travels as an item of its own.
    f.field->SetAsTekst(u"1 234,5"_qs);
    f.field->SetInputText(u"1000+234,5"_qs);
    f.field->SetTekstWyswietlany(u"1 234,50"_qs);
    f.field->SetNotes(u"a\r\nb"_qs);
    f.field->SetCalcLock(true);
    const QString text = f.field->GetAsString();

    auto copy = NewField(&f.document, 13);
    copy->SetAsString(text);
    EXPECT_EQ(copy->GetAsTekst(), u"1 234,5"_qs);
    EXPECT_EQ(copy->GetInputText(), u"1000+234,5"_qs);
    EXPECT_EQ(copy->GetTekstWyswietlany(), u"1 234,50"_qs);
    EXPECT_TRUE(copy->GetJestTekstWyswietlany());
    EXPECT_EQ(copy->GetNotes(), u"a\r\nb"_qs);
    EXPECT_TRUE(copy->GetCalcLock());
    // Writing the copy must give the same text again, which would expose any part lost or altered
    // on the way.
    EXPECT_EQ(copy->GetAsString(), text);
    // The stored input came back under the locks: the typed class keeps the value.
    EXPECT_EQ(copy->lockedInput, u"1000+234,5"_qs);
}

TEST(FieldValueText, ReadingAnEmptyTextClearsTheField)
{
    Fixture f;
    f.field->SetAsString(u"V=1,I=2,O=3,N=4,CL"_qs);
    // The lock read from CL does not stop this: SetAsString replaces everything, the lock
    // included, whereas AddAsString respects it.
    f.field->SetAsString(QString());
    EXPECT_EQ(f.field->GetAsTekst(), QString());
    EXPECT_EQ(f.field->GetInputText(), QString());
    EXPECT_EQ(f.field->GetTekstWyswietlany(), QString());
    EXPECT_FALSE(f.field->GetJestTekstWyswietlany());
    EXPECT_EQ(f.field->GetNotes(), QString());
    EXPECT_FALSE(f.field->GetCalcLock());
    EXPECT_TRUE(f.field->GetEmptyValue());
}

TEST(FieldValueText, ReadTextsGetBothSubstitutesAndTheSpaceRule)
{
    Fixture f;
    // With this switch on, ordinary spaces in what is read become no-break spaces, in the value
    // and in the input alike.
    f.field->convert32To160 = true;
    // Both items are quoted because a bare space would end them. One holds the wide substitute and
    // the other the 8-bit one, and both must come back as line breaks.
    f.field->SetAsString(u"\"V=a b"_qs + kSubW + u"c\",\"I=d"_qs + kSub + u"e f\""_qs);
    EXPECT_EQ(f.field->GetAsTekst(), u"a\u00A0b\r\nc"_qs);
    EXPECT_EQ(f.field->GetInputText(), u"d\r\ne\u00A0f"_qs);
}

TEST(FieldValueText, AddAsStringTakesOnlyWhatLeavesAValue)
{
    Fixture f;
    f.field->SetAsString(u"V=5"_qs);
    f.field->AddAsString(u"N=tylko notatka"_qs); // null afterwards: the old text comes back
    EXPECT_EQ(f.field->GetAsString(), u"V=5"_qs);
    // The new text replaces the old one instead of being joined to it, so V=5 gives way to V=6.
    f.field->AddAsString(u"V=6"_qs);
    EXPECT_EQ(f.field->GetAsString(), u"V=6"_qs);

    f.field->SetInputText(u"6"_qs);
    f.field->AddAsString(u"V=7"_qs); // a field with input text stays
    EXPECT_EQ(f.field->GetAsTekst(), u"6"_qs);

    auto locked = NewField(&f.document, 13);
    locked->SetCalcLock(true);
    // V=7 would leave a value, so the lock is what keeps this field empty.
    locked->AddAsString(u"V=7"_qs);
    EXPECT_EQ(locked->GetAsTekst(), QString());
}

// --- Base typed setters --------------------------------------------------------------------

// A field with the base's typed setters: only the text setter is its own.
class TPlainField : public TTestField
{
public:
    using TTestField::TTestField;
    // The qualified calls bypass any overrides in the derived classes, so the base versions run.
    // The case numbers match the positions in the message table of the test below; a new setter
    // must be added to both in the same order.
    void SetAsBase(int which)
    {
        switch (which) {
        case 0:
            calc::TTecla3Field::SetAsBool(true);
            break;
        case 1:
            calc::TTecla3Field::SetAsData(1);
            break;
        case 2:
            calc::TTecla3Field::SetAsKwota(1);
            break;
        case 3:
            calc::TTecla3Field::SetAsNumer(1);
            break;
        case 4:
            calc::TTecla3Field::SetAsProcent(1);
            break;
        default:
            calc::TTecla3Field::SetAsTekst(u"x"_qs);
        }
    }
};

TEST(FieldValueText, BaseTypedSettersRecordAProgrammingError)
{
    // Ordered as the cases of SetAsBase: truth value, date, amount, number, percentage, text. The
    // amount and percentage setters share one message, so entries 2 and 4 are equal.
    const char16_t* messages[] = {
        u"Nastąpiła próba zapisania liczby do pola danych innego rodzaju.",
        u"Nastąpiła próba zapisania daty do pola danych innego rodzaju.",
        u"Nastapiła próba zapisania kwoty do pola danych innego rodzaju.",
        u"Nastapiła próba zapisania liczby do pola danych innego rodzaju.",
        u"Nastapiła próba zapisania kwoty do pola danych innego rodzaju.",
        u"Nastąpiła próba zapisania tekstu do pola danych innego rodzaju.",
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        TFakeFields document;
        // A new field on each pass, so that the single error counted below belongs to the setter
        // just called.
        IntfPtr<TPlainField> field(core::New<TPlainField>(&document, 3));
        field->SetAsBase(i);
        ASSERT_EQ(field->ErrCount(), 1);
        EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_bladProgramisty);
        EXPECT_EQ(field->GetErrs(0).tx, QString::fromUtf16(messages[i]));
        // The setter records the error and stores nothing.
        EXPECT_EQ(field->GetAsTekst(), QString());
    }
}

// --- The data-exchange record ---------------------------------------------------------------

TEST(FieldDataExchange, WritesTypeValueTextsNoteAndLock)
{
    Fixture f;
    f.field->SetAsTekst(u"3·5"_qs);
    f.field->SetInputText(u"3·5"_qs);
    f.field->SetTekstWyswietlany(u"3,50"_qs);
    f.field->SetNotes(u"n"_qs);
    IntfPtr<TFakeRecord> record(core::New<TFakeRecord>());
    // The record passed in is filled and also returned, so the caller may go on with either.
    EXPECT_EQ(f.field->GetAsDataRW(record.Get()).Get(), record.Get());
    EXPECT_EQ(record->type, interfaces::TDataFormReadWrite_ValueType::vt_Currency);
    EXPECT_EQ(record->text, u"3·5"_qs);
    // The record carries the input in full even when it equals the value; there is no short mark
    // as in the text form.
    EXPECT_EQ(record->input, u"3·5"_qs);
    EXPECT_EQ(record->output, u"3,50"_qs);
    EXPECT_EQ(record->notes, u"n"_qs);
    EXPECT_FALSE(record->calcLock);
}

TEST(FieldDataExchange, BitSetTravelsWithOneLeadingZero)
{
    Fixture f;
    auto bits = NewField(&f.document, 20, interfaces::vt_Bits);
    bits->SetAsTekst(u"0101"_qs);
    IntfPtr<TFakeRecord> record(core::New<TFakeRecord>());
    bits->GetAsDataRW(record.Get());
    // One extra zero is put in front: 0101 goes out as 00101.
    EXPECT_EQ(record->text, u"00101"_qs);
    auto back = NewField(&f.document, 21, interfaces::vt_Bits);
    // Reading removes just that one zero. Stripping all leading zeros would give 101 and lose the
    // first bit of the value.
    back->SetAsDataRW(record.Get());
    EXPECT_EQ(back->GetAsTekst(), u"0101"_qs);
    EXPECT_EQ(back->ErrCount(), 0);
}

TEST(FieldDataExchange, OtherValueTypeIsAnErrorButTheRestIsRead)
{
    Fixture f;
    IntfPtr<TFakeRecord> record(core::New<TFakeRecord>());
    // The fixture's field exchanges currency values, as the record test above shows, so a date
    // does not fit it.
    record->type = interfaces::TDataFormReadWrite_ValueType::vt_Date;
    record->SetAsText(u"1"_qs);
    record->SetInputText(u"a"_qs + kSub + u"b"_qs);
    record->SetOutputText(u"wy"_qs);
    record->notes = u"nota"_qs;
    record->calcLock = true;
    f.field->SetAsDataRW(record.Get());
    ASSERT_EQ(f.field->ErrCount(), 1);
    EXPECT_EQ(f.field->GetErrs(0).ranga, calc::rb_BladSysHigh);
    EXPECT_EQ(f.field->GetErrs(0).tx, u"Niezgodność typu danej wejściowej do poz.12."_qs);
    // The type error does not stop the reading, and the substitute in the input is still turned
    // into a line break.
    EXPECT_EQ(f.field->GetInputText(), u"a\r\nb"_qs);
    EXPECT_EQ(f.field->lockedInput, u"a\r\nb"_qs); // a value came with it
    EXPECT_EQ(f.field->GetTekstWyswietlany(), u"wy"_qs);
    EXPECT_TRUE(f.field->GetJestTekstWyswietlany());
    EXPECT_EQ(f.field->GetNotes(), u"nota"_qs);
    EXPECT_TRUE(f.field->GetCalcLock());
}

// The copy reads with the exchange form's format and gives the document its own back,
// so that the next text-form save still writes U+00B7.
TEST(FieldDataExchange, DocumentFormatIsRestoredAfterTheCopy)
{
    // Sees the format in force while the value is set.
    class TFormatSeeingField : public TTestField
    {
    public:
        using TTestField::TTestField;
        // The format has to be noted inside the setter, because by the time SetAsDataRW returns
        // the document has its own format back.
        QChar seen;
        void SetTextValue(const QString& Value) override
        {
            seen = InternalDecimalSeparator();
            TTestField::SetTextValue(Value);
        }
    };
    TFakeFields document;
    IntfPtr<TFormatSeeingField> field(core::New<TFormatSeeingField>(&document, 5));
    IntfPtr<TFakeRecord> record(core::New<TFakeRecord>());
    // The exchange form writes decimals with a point, where the document's own separator is
    // U+00B7.
    record->SetAsText(u"12.50"_qs);
    field->SetAsDataRW(record.Get());
    EXPECT_EQ(field->seen, QChar(u'.'));
    EXPECT_EQ(document.decimal, QChar(0x00B7));
    EXPECT_EQ(document.dateSeparator, QChar(u'~'));
    EXPECT_EQ(document.dateFormat, u"yyyy-MM-dd"_qs);
}

TEST(FieldDataExchange, DocumentFormatIsRestoredWhenReadingFails)
{
    class TFailingField : public TTestField
    {
    public:
        using TTestField::TTestField;
        // Throws while the exchange format is in force, so the document's format must be restored
        // on the way out of the failed call.
        void SetTextValue(const QString&) override { throw std::runtime_error("broken"); }
    };
    TFakeFields document;
    IntfPtr<TFailingField> field(core::New<TFailingField>(&document, 5));
    IntfPtr<TFakeRecord> record(core::New<TFakeRecord>());
    record->SetAsText(u"1"_qs);
    // The exception must reach the caller with its type unchanged, and the format is checked after
    // it has passed.
    EXPECT_THROW(field->SetAsDataRW(record.Get()), std::runtime_error);
    EXPECT_EQ(document.decimal, QChar(0x00B7));
    EXPECT_EQ(document.dateFormat, u"yyyy-MM-dd"_qs);
}

// --- Separators of the displayed text ---------------------------------------------------------

TEST(FieldOutputSeparators, RemovedByValueTypeOnlyWhenAsked)
{
    struct Case
    {
        // The type decides what is removed: an amount loses its thousands and decimal separators,
        // so "1 234,56" becomes "123456", and a date loses its date separator. Text keeps its
        // spaces and commas, since there they are content.
        interfaces::TFormularzeZUV_ValueType type;
        QString shown, expected;
    } cases[] = {
        {interfaces::vt_Int, u"1 234 567"_qs, u"1234567"_qs}, {interfaces::vt_Currency, u"1 234,56"_qs, u"123456"_qs},
        {interfaces::vt_Float, u"12,5"_qs, u"125"_qs},        {interfaces::vt_Date, u"01.02.2024"_qs, u"01022024"_qs},
        {interfaces::vt_Text, u"a 1,2"_qs, u"a 1,2"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        TFakeFields document;
        auto field = NewField(&document, 1, c.type);
        IntfPtr<calc::TRObjectPolaFormul_Implement> settings(core::New<calc::TRObjectPolaFormul_Implement>());
        // The thousands and date separators come from the settings object, which must be attached
        // to the field before the removal runs.
        settings->Set_znakTysiecy(u" ");
        settings->Set_separatorDaty(u'.');
        field->SetRObject(settings.Get());
        field->SetTekstWyswietlany(c.shown);
        field->ApplyOutputTextSeparators(); // not asked: unchanged
        EXPECT_EQ(field->GetTekstWyswietlany(), c.shown);
        // Only this switch differs from the call above; the field and its displayed text are the
        // same.
        field->SetRemoveSeparatorsInOutputText(true);
        field->ApplyOutputTextSeparators();
        EXPECT_EQ(field->GetTekstWyswietlany(), c.expected);
        // The shortened text still counts as an explicitly set displayed text.
        EXPECT_TRUE(field->GetJestTekstWyswietlany());
    }
}

} // namespace
