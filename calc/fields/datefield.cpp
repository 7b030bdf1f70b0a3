/*
 * Turns typed or system text into a day count and the day count back into text. SetInputText tries
 * the internal formats first and hands what they refuse to SetAsTekst, where ParseText tries one
 * reading after another until one fits or the text is declared invalid. The value, the bad text
 * and the cached display text are shared state: a non-empty bad text goes before the value in
 * GetAsTekst and makes Test fail unless it is a marker. SysValues() chooses between the internal
 * format and the field's own, both when reading and when writing.
 */
#include "calc/fields/datefield.h"

#include "calc/text/datetext.h"
#include "core/text/dateutils.h"
#include "core/text/intparse.h"
#include "core/text/numberutils.h"
#include "core/text/textutils.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

#include <algorithm>

namespace calc {

namespace {

// Value is written only on success, so a failed read leaves the caller's number as it was.
bool ReadInt(QStringView Text, int& Value)
{
    int32_t v = 0;
    if (!core::TryStrToIntOrHex(Text, v))
        return false;
    Value = v;
    return true;
}

// The format in lower case with every character that is not a letter as "-", so that
// the partial patterns compare whatever separator the format uses.
QString PatternOf(const QString& Format)
{
    // Lower case makes "MM" and "mm" one pattern: "MM.yyyy" becomes "mm-yyyy".
    QString pattern = Format.toLower();
    for (QChar& c : pattern)
        if (!c.isLetter())
            c = u'-';
    return pattern;
}

} // namespace

TDataField::TDataField(TTecla3Fields* Document) : TTypedValueField(Document)
{ }

int TDataField::WidenYear(int Year)
{
    if (Year >= 100)
        return Year;
    const int current = platform::CurrentYear();
    // In 2026, 36 becomes 2036, exactly ten years ahead, and stays; 99 becomes 2099 and drops to
    // 1999.
    int result = Year + current / 100 * 100;
    if (result > current + 10)
        result -= 100;
    return result;
}

void TDataField::SetAsData(platform::TDateTime Value)
{
    // An unassigned field counts as changed even when 0 is stored: GetAsData() gives 0 for both
    // states, so comparing through it would miss the difference.
    BeginTypedStore(!FValue || *FValue != Value);
    FValue = Value;
    EndTypedStore(true);
    PropagateToDuplicates([Value](TTecla3Field& other) { other.SetAsData(Value); });
}

// The letters of the format alone decide the parts: "MM.yyyy" has a month and a year but no day.
// ParseText, SetInputText and GetValueAsText build their reduced formats from these answers.
bool TDataField::DayExists()
{
    return FFormatDaty.contains(u'd', Qt::CaseInsensitive);
}

bool TDataField::MonthExists()
{
    return FFormatDaty.contains(u'm', Qt::CaseInsensitive);
}

bool TDataField::YearExists()
{
    return FFormatDaty.contains(u'y', Qt::CaseInsensitive);
}

int TDataField::YearLen()
{
    // Longest run first, because "yyyy" also contains "yy" and "y".
    for (int len = 4; len >= 1; --len)
        if (FFormatDaty.contains(QString(len, u'y'), Qt::CaseInsensitive))
            return len;
    return 0;
}

void TDataField::SetFormatDaty(const QString& Value)
{
    if (Value != FFormatDaty)
        SetModified(true);
    FFormatDaty = Value;
}

void TDataField::SetSeparatorDaty(QChar Value)
{
    if (Value != FSeparatorDaty)
        SetModified(true);
    FSeparatorDaty = Value;
}

QString TDataField::GetAsTekst()
{
    if (!Texts().BlednyTekst.isEmpty())
        return Texts().BlednyTekst;
    if (!FValue || GetEmptyValue())
        return QString();
    if (SysValues()) {
        platform::TFormatSettings fs = platform::SystemFormatSettings();
        // The date is written with a known "-", which is then exchanged for the internal
        // separator.
        fs.DateSeparator = u'-';
        const QString text = platform::FormatDateTime(InternalShortDateFormat(), *FValue, fs);
        return core::ReplaceDateSeparator(text, u'-', InternalDateSeparator());
    }
    return FormatDateText(FFormatDaty, FSeparatorDaty, *FValue);
}

QString TDataField::GetTekstWyswietlany()
{
    // The flag lets an empty display text count as ready; without it an empty text is worked out
    // again.
    if (!Texts().TekstWyswietlany.isEmpty() || FJestTekstWyswietlany)
        return Texts().TekstWyswietlany;
    // A bad text is shown itself when calculation is blocked, when the field hides its errors or
    // when it is a marker; otherwise "-!!-" stands in for it.
    if (!Texts().BlednyTekst.isEmpty()) {
        if (GetObliczeniaZablokowane() || FNiePokazujBleduPola || IsMarkerText(Texts().BlednyTekst))
            EditTexts().TekstWyswietlany =
                core::ReplaceDateSeparator(Texts().BlednyTekst, InternalDateSeparator(), FSeparatorDaty);
        else
            EditTexts().TekstWyswietlany = QStringLiteral("-!!-");
    } else if (!FValue) {
        EditTexts().TekstWyswietlany.clear();
    } else if (!GetObliczeniaZablokowane()) {
        EditTexts().TekstWyswietlany = FormatDateText(FFormatDaty, FSeparatorDaty, *FValue);
    } else {
        // With calculation blocked the user sees the input text, rearranged to the field's format,
        // and not the value.
        const QString converted = core::ConvertDateText(GetInputText(), InternalShortDateFormat(), FFormatDaty,
                                                        GetRemoveSeparatorsInOutputText(), DayExists(), MonthExists(),
                                                        YearExists(), InternalDateSeparator());
        EditTexts().TekstWyswietlany = QString(converted).replace(InternalDateSeparator(), FSeparatorDaty);
    }
    return Texts().TekstWyswietlany;
}

void TDataField::MakeInvalid(const QString& Text)
{
    // The reset must follow the store: SetAsData leaves 0 as an assigned date, and the field would
    // then not count as empty.
    SetAsData(0);
    FValue.reset();
    EditTexts().BlednyTekst = Text;
    EditTexts().ErrorText.clear();
}

void TDataField::SetAsTekst(const QString& Value)
{
    if (FLockTekst)
        return;
    // An empty text is no error: it unassigns the date and clears both error texts.
    if (Value.isEmpty()) {
        SetAsData(0);
        FValue.reset();
        EditTexts().BlednyTekst.clear();
        EditTexts().ErrorText.clear();
        return;
    }
    if (!ParseText(Value))
        return;
    ApplyOutputTextSeparators();
}

// True when a pass ended (the value set or the text made invalid), so that the
// displayed text's separators are applied; false after the four-digit year rule.
bool TDataField::ParseText(const QString& Text)
{
    const bool sys = SysValues();
    platform::TFormatSettings fs = platform::SystemFormatSettings();
    fs.ShortDateFormat = sys ? InternalShortDateFormat() : FFormatDaty;
    fs.DateSeparator = u'-';
    const QChar internalSeparator = InternalDateSeparator();

    QString s = platform::Trim(Text);
    if (s.isEmpty())
        s = Text;
    // These replacements lead towards "-", the separator the parser settings above expect. Dots
    // take the field's separator, and in system mode the internal separator becomes "-".
    if (FSeparatorDaty != u'.')
        s = core::ReplaceDateSeparator(s, u'.', FSeparatorDaty);
    if (sys)
        s = core::ReplaceDateSeparator(s, internalSeparator, u'-');
    s = core::ReplaceDateSeparator(s, u'~', u'-');
    platform::TDateTime date = 0;
    // A full date in the current mode's format wins before the partial readings are tried.
    if (platform::TryStrToDate(s, date, fs)) {
        SetAsData(date);
        return true;
    }

    interfaces::IRObjectPolaFormul* settings = GetRObject();
    const interfaces::tSkladnikiDaty parts = settings ? settings->Get_skladnikiDaty() : interfaces::tSkladnikiDaty(0);
    // The format of the current mode comes first and the other one second. The order matters for a
    // text that fits both, such as 03-04, which one format may read as day and month and the other
    // as month and day.
    const struct
    {
        QString format;
        QChar separator;
    } sources[2] = {{sys ? InternalShortDateFormat() : FFormatDaty, sys ? internalSeparator : FSeparatorDaty},
                    {sys ? FFormatDaty : InternalShortDateFormat(), sys ? FSeparatorDaty : internalSeparator}};
    core::TCharSet separators;
    separators.Include(u'-').Include(internalSeparator);
    // Step b applies this format to Text as it came in, not to s with its replaced separators.
    const QString fieldParts =
        core::DateFormatParts(InternalShortDateFormat(), YearExists(), MonthExists(), DayExists());
    const int window = platform::SystemFormatSettings().TwoDigitYearCenturyWindow;

    for (const auto& source : sources) {
        // a.
        const QString f = DateFormatForParts(source.format, source.separator, parts);
        // Set again in each pass, because the pass before leaves the reversed format here.
        fs.ShortDateFormat = f;
        // b.
        if (core::TryStrToDateFmt(Text, fieldParts, separators, date, GetRemoveSeparatorsInOutputText(), window)) {
            SetAsData(date);
            return true;
        }
        // c.
        const QString pattern = PatternOf(f);
        // The numbers are taken in the order of the pattern. With "mm-yyyy" in 2026, "3-26" gives
        // a = 3 and b = 26, which is widened to 2026, so the result is 1 March 2026. Missing days
        // and months become 1, a missing year 1900.
        const QStringList words = core::SplitWords(s, separators);
        int a = 0, b = 0;
        const bool single = ReadInt(s, a);
        const bool pair = words.size() == 2 && ReadInt(words[0], a) && ReadInt(words[1], b);
        // A pattern that fits settles the text even when the numbers make no date: "13" for "mm"
        // is invalid at once, and the second format is not tried.
        bool matched = true;
        bool encoded = false;
        if ((pattern == u"yyyy" || pattern == u"yy") && single)
            encoded = platform::TryEncodeDate(WidenYear(a), 1, 1, date);
        else if (pattern == u"mm" && single)
            encoded = platform::TryEncodeDate(1900, a, 1, date);
        else if (pattern == u"dd-mm" && pair)
            encoded = platform::TryEncodeDate(1900, b, a, date);
        else if (pattern == u"mm-dd" && pair)
            encoded = platform::TryEncodeDate(1900, a, b, date);
        else if (pattern == u"mm-yyyy" && pair)
            encoded = platform::TryEncodeDate(WidenYear(b), a, 1, date);
        else if (pattern == u"yyyy-mm" && pair)
            encoded = platform::TryEncodeDate(WidenYear(a), b, 1, date);
        else
            matched = false;
        if (matched) {
            if (encoded)
                SetAsData(date);
            else
                MakeInvalid(Text);
            return true;
        }
        // d.
        if (platform::TryStrToDate(s, date, fs)) {
            SetAsData(date);
            return true;
        }
        // Reversing the characters keeps the runs of letters whole: "dd-MM-yyyy" becomes
        // "yyyy-MM-dd", which reads 2024-03-05.
        QString reversed = f;
        std::reverse(reversed.begin(), reversed.end());
        fs.ShortDateFormat = reversed;
        if (platform::TryStrToDate(s, date, fs)) {
            SetAsData(date);
            return true;
        }
        // e. the next pass
    }
    // Last resort for a field whose formats did not take a bare year: it stands for 1 January of
    // that year and is not widened.
    int year = 0;
    if (s.size() == 4 && ReadInt(s, year) && platform::TryEncodeDate(year, 1, 1, date)) {
        SetAsData(date);
        return false;
    }
    MakeInvalid(Text);
    return true;
}

void TDataField::SetInputText(const QString& Value)
{
    if (Value != Texts().InputText)
        SetModified(true);
    // With the lock set the text is stored below, but value and error texts stay untouched.
    if (!FLockInputCalc) {
        if (Value.isEmpty()) {
            SetAsTekst(Value);
        } else {
            bool ok = false;
            const QString trimmed = platform::Trim(Value);
            if (!IsMarkerText(Value)) {
                core::TCharSet separators;
                separators.Include(InternalDateSeparator());
                const int window = platform::SystemFormatSettings().TwoDigitYearCenturyWindow;
                const bool digits = GetRemoveSeparatorsInOutputText();
                platform::TDateTime date = 0;
                // The field's own parts are tried first, the complete internal date only if they
                // fail.
                ok = core::TryStrToDateFmt(
                         trimmed,
                         core::DateFormatParts(InternalShortDateFormat(), YearExists(), MonthExists(), DayExists()),
                         separators, date, digits, window)
                    || core::TryStrToDateFmt(trimmed, InternalShortDateFormat(), separators, date, digits, window);
                if (ok) {
                    SetAsData(date);
                    EditTexts().BlednyTekst.clear();
                    EditTexts().ErrorText.clear();
                }
            }
            if (!ok) {
                // The scope ends with this block; inside it SetAsTekst reads the text by the
                // system-value rules. Markers come here too, without a date being tried.
                TSysValuesScope sys(FTecla3Fields);
                SetAsTekst(trimmed);
            }
        }
        FWartoscPelna = true;
    }
    // Stored whether or not a date was read, so a rejected text remains the input.
    EditTexts().InputText = Value;
    FAdder = nullptr;
    FEmptyValue = Value.isEmpty();
}

QString TDataField::GetValueAsText()
{
    if (!SysValues())
        return GetAsTekst();
    // A 0 gives a text only when it is an assigned date in a field marked as filled.
    if (GetAsData() == 0 && (GetEmptyValue() || !FWartoscPelna))
        return QString();
    // A field with month and year writes 15 March 2024 as "03-2024".
    QStringList format;
    if (DayExists())
        format << QStringLiteral("dd");
    if (MonthExists())
        format << QStringLiteral("MM");
    if (YearExists())
        format << QStringLiteral("yyyy");
    platform::TFormatSettings fs = platform::SystemFormatSettings();
    fs.DateSeparator = u'-';
    return platform::FormatDateTime(format.join(u'-'), GetAsData(), fs);
}

void TDataField::SetValueAsText(const QString& Value)
{
    if (!SysValues()) {
        SetAsTekst(Value);
        return;
    }
    QString text = core::ReplaceDateSeparator(Value, u'-', FSeparatorDaty);
    text = core::ReplaceDateSeparator(text, u'.', FSeparatorDaty);
    SetAsTekst(text);
}

bool TDataField::Test()
{
    if (!TestEnabled())
        return true;
    // Markers are let through, and an unassigned date is no error here.
    if (!Texts().BlednyTekst.isEmpty() && !IsMarkerText(Texts().BlednyTekst)) {
        AddErr(rb_blad2, QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na datę.").arg(Texts().BlednyTekst));
        return false;
    }
    return true;
}

} // namespace calc
