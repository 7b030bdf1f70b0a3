/*
 * Stores a free text and converts it on demand: readers of amounts, numbers, dates and bits parse
 * the stored text anew on each call, and the matching writers format their value and end in
 * SetAsTekst. That method is the one place where value, display text, input text, errors and
 * duplicates are kept in step. The display text is a cache of the value unless
 * FJestTekstWyswietlany says that a module wrote it separately. Settings and document may both be
 * missing, and the methods then use fixed defaults.
 */
#include "calc/fields/textfield.h"

#include "calc/text/datetext.h"
#include "calc/text/numbertext.h"
#include "calc/text/textchecks.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace calc {

TTekstField::TTekstField(TTecla3Fields* Document) : TTypedValueField(Document)
{ }

// While the document calculates, a text that differs only in its kind of spacing counts as
// unchanged. SetAsTekst then keeps the old text and does not mark the document as modified.
bool TTekstField::Changed(const QString& A, const QString& B)
{
    if (FTecla3Fields && FTecla3Fields->TrwajaObliczenia())
        return !TextsEqualIgnoringSpacing(A, B);
    return A != B;
}

void TTekstField::SetAsTekst(const QString& Value)
{
    // A locked field drops the write silently; errors, flags and duplicates stay as they were.
    if (FLockTekst)
        return;
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    const bool formatting = FTecla3Fields && FTecla3Fields->FormattingDisplayedTexts();
    // The value itself is written in normal running, and also during display formatting if the
    // settings ask for it through orgValueWrite. Otherwise the text goes to the display branch and
    // FValue_ is left alone.
    if ((settings && settings->Get_orgValueWrite()) || !formatting) {
        if (Changed(Value, FValue_)) {
            SetModified(true);
            FValue_ = Value;
            // Emptying the text and dropping the flag together makes GetTekstWyswietlany refill
            // from the new value. With an unchanged value neither happens, so a display text
            // written earlier survives.
            EditTexts().TekstWyswietlany.clear();
            FJestTekstWyswietlany = false;
        }
    } else if (Changed(Value, GetTekstWyswietlany())) {
        // A module writing while display texts are formatted changes what is shown only.
        SetModified(true);
        EditTexts().TekstWyswietlany = Value;
        FJestTekstWyswietlany = true;
    }
    // What the user typed no longer belongs to the written value, unless FZmienioneObliczane is
    // set.
    if (!FZmienioneObliczane)
        EditTexts().InputText.clear();
    // Writing counts as giving a value, even an empty text; IsNull() looks at the text instead.
    FEmptyValue = false;
    ErrClear();
    // Duplicates receive the stored value, not the argument, because after the display branch the
    // argument is only a display text.
    const QString value = FValue_;
    PropagateToDuplicates([&value](TTecla3Field& other) { other.SetAsTekst(value); });
}

QString TTekstField::GetTekstWyswietlany()
{
    // An empty display text is filled from the value only when the flag is off. With the flag on,
    // empty is what the module chose to show and stays empty.
    if (Texts().TekstWyswietlany.isEmpty() && !FJestTekstWyswietlany)
        EditTexts().TekstWyswietlany = Value();
    return Texts().TekstWyswietlany;
}

void TTekstField::SetInputText(const QString& Value)
{
    TTecla3Field_::SetInputText(Value);
    // Compares exactly, so typed input that differs only in spacing marks the document even during
    // a calculation.
    if (FValue_ != Value)
        SetModified(true);
    SetAsTekst(Value);
    // Has to follow SetAsTekst, which may have cleared the input text.
    EditTexts().InputText = Value;
    FEmptyValue = false;
    // Typed text replaces a sum, so the adder behind the old value is dropped.
    FAdder = nullptr;
}

long double TTekstField::GetAsKwota()
{
    const QString text = Value();
    if (text.isEmpty())
        return 0;
    int error = 0;
    bool dash = false;
    long double result = ParseNumberForSettings(GetRObject(), text, error, dash);
    if (error == 0)
        return result;
    // Both signs in one text: the last one is the decimal sign, the other groups.
    // Trying the pairs in turn would read "1,234.56" as 1.23456, the comma pair
    // taking the dots for grouping.
    const qsizetype comma = text.lastIndexOf(u',');
    // For "1.234,56" the comma at 5 lies after the dot at 1, so the comma becomes the decimal sign
    // and the dot groups, giving 1234.56.
    const qsizetype dot = text.lastIndexOf(u'.');
    if (comma >= 0 && dot >= 0) {
        const QChar decimal = comma > dot ? QChar(u',') : QChar(u'.');
        const QChar grouping = comma > dot ? QChar(u'.') : QChar(u',');
        result = ParseNumberText(text, error, decimal, grouping, dash);
        if (error == 0)
            return result;
    }
    // Order matters: the first pair that parses without error wins.
    static const QChar pairs[][2] = {{u',', u' '}, {u'.', u' '}, {u',', u'.'}, {u'.', u','}};
    for (const auto& pair : pairs) {
        result = ParseNumberText(text, error, pair[0], pair[1], dash);
        if (error == 0)
            break;
    }
    return result;
}

int64_t TTekstField::GetAsNumer()
{
    const QString text = Value();
    if (platform::Trim(text).isEmpty())
        return 0;
    int64_t result = 0;
    if (platform::TryStrToInt64(text, result))
        return result;
    // Only with testing enabled are plain spaces removed for a second try: "12 345" then gives
    // 12345, otherwise 0.
    if (TestEnabled()) {
        QString compact = text;
        compact.remove(u' ');
        if (platform::TryStrToInt64(compact, result))
            return result;
    }
    return 0;
}

platform::TDateTime TTekstField::GetAsData()
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    if (!settings)
        return 0;
    int error = 0;
    const platform::TDateTime result = ParseDateForSettings(*settings, Value(), error);
    // 0 stands for a failed parse as well as for missing settings.
    return error == 0 ? result : 0;
}

TBitsValue TTekstField::GetAsBits()
{
    TBitsValue bits;
    const QString text = Value();
    // Stops at the end of the text or of the set, whichever comes first; characters other than "1"
    // leave their member out. "0101" gives members 1 and 3.
    for (qsizetype p = 2; p <= text.size() && p - 1 < qsizetype(bits.size()); ++p)
        if (text.at(p - 1) == u'1')
            bits.set(size_t(p - 1));
    return bits;
}

void TTekstField::SetAsKwota(long double Value)
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    // Zero becomes an empty text unless the settings show zero amounts; without settings it is
    // always empty.
    if (Value == 0 && !(settings && settings->Get_czyZeraKwotWidoczne())) {
        SetAsTekst(QString());
        return;
    }
    const uint8_t decimals = settings ? settings->Get_dokladnoscKwot() : 2;
    const bool dash = settings && settings->Get_zakanczanieKwotBezDec();
    SetAsTekst(FormatNumberText(0, decimals, DisplayDecimalSeparator(), Value, DisplayThousandSeparator(), dash));
}

void TTekstField::SetAsNumer(int64_t Value)
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    if (Value == 0 && !(settings && settings->Get_czyZeraNumerowWidoczne()))
        SetAsTekst(QString());
    else
        SetAsTekst(platform::IntToStr(Value));
}

void TTekstField::SetAsData(platform::TDateTime Value)
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    // Unlike zero amounts and numbers, a zero date gets no special case here.
    SetAsTekst(settings ? FormatDateForSettings(*settings, Value)
                        : FormatDateText(QStringLiteral("dd.mm.yyyy"), QChar(u'.'), Value));
}

void TTekstField::SetAsBits(const TBitsValue& Value)
{
    QString text;
    // The search for the highest member needs at least one; on an empty set it would run below 0.
    // Members 1 and 3 give "0101".
    if (Value.any()) {
        size_t highest = Value.size() - 1;
        while (!Value.test(highest))
            --highest;
        text.reserve(qsizetype(highest + 1));
        for (size_t i = 0; i <= highest; ++i)
            text += Value.test(i) ? u'1' : u'0';
    }
    SetValue(text);
}

bool TTekstField::Test()
{
    if (!TestEnabled() || FMaxLength <= 0)
        return true;
    // A module's display text is measured without trailing spaces, the value with them. With a
    // limit of 5, "abcde" followed by two spaces passes as display text but fails as a value of 7
    // characters.
    const bool tooLong = (FJestTekstWyswietlany && platform::TrimRight(Texts().TekstWyswietlany).size() > FMaxLength)
        || (!FJestTekstWyswietlany && Value().size() > FMaxLength);
    if (!tooLong)
        return true;
    if (FMaxLength == 1)
        AddSysErr(3, QStringLiteral("W poz.") + UserSymbol() + QStringLiteral(" tekst powinien mieć tylko 1 znak."));
    else
        AddSysErr(3,
                  QStringLiteral("W poz.") + UserSymbol()
                      + QStringLiteral(" tekst jest zbyt długi. Maksymalna długość tekstu to %1 zn.").arg(FMaxLength));
    return false;
}

bool TTekstField::GetConvert32To160()
{
    interfaces::IFormularzeZUV_Doc* document = FTecla3Fields ? FTecla3Fields->Document() : nullptr;
    return FMaxLines >= 2 && document && document->GetConvert32To160();
}

} // namespace calc
