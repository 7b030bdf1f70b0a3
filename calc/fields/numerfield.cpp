/*
 * Keeps a whole number and converts it to and from amounts, plain texts and typed formulas. The
 * value changes only in SetAsNumer; the other value setters convert their input and pass it on,
 * and SetAsTekst and SetInputText set the filled flag and the error texts after that call. A text
 * that SetAsTekst cannot convert leaves the value 0 and stays in BlednyTekst, from where the text
 * getters can show it and Test reports it.
 */
#include "calc/fields/numerfield.h"

#include "calc/text/numbertext.h"
#include "platform/runtime/exception.h"

#include <cmath>
#include <limits>

namespace calc {

using platform::Extended;

TNumerField::TNumerField(TTecla3Fields* Document) : TTypedValueField(Document)
{ }

void TNumerField::SetAsKwota(long double Value)
{
    const Extended rounded = RoundToStep(false, Value, 1);
    // The negated comparison also turns away NaN. The bound lies below 2^63, about 9.223e18, so
    // the cast that follows cannot overflow.
    if (!(std::fabs(rounded) < 9.2e18L))
        throw platform::EConvertError(QStringLiteral("Liczba poza zakresem"));
    SetAsNumer(static_cast<int64_t>(rounded));
}

void TNumerField::SetAsNumer(int64_t Value)
{
    // The comparison has to be made before the assignment, or no change would ever be seen.
    BeginTypedStore(Value != FValue);
    FValue = Value;
    EndTypedStore(GetCzyZeraWidoczne());
    PropagateToDuplicates([Value](TTecla3Field& other) { other.SetAsNumer(Value); });
}

bool TNumerField::GetCzyZeraWidoczne()
{
    return FCzyZeraWidoczne || HasInputText() || DocumentShowsZeroNumbers();
}

QString TNumerField::FormatValue(QChar ThousandSeparator)
{
    return FormatNumberText(0, 0, InternalDecimalSeparator(), static_cast<Extended>(FValue), ThousandSeparator, false);
}

QString TNumerField::GetAsTekst()
{
    if (!Texts().BlednyTekst.isEmpty())
        return Texts().BlednyTekst;
    // A zero has a text only when zeros are visible and the field counts as filled; otherwise it
    // reads as empty.
    if (!(GetCzyZeraWidoczne() && FWartoscPelna) && FValue == 0)
        return QString();
    if (SysValues())
        return FormatValue(InternalThousandSeparator());
    return DisplayNumberText(0, static_cast<Extended>(FValue), true, false);
}

QString TNumerField::GetTekstWyswietlany()
{
    // An empty stored text is an answer only while FJestTekstWyswietlany is set; without the flag
    // it is worked out again.
    if (!Texts().TekstWyswietlany.isEmpty() || FJestTekstWyswietlany)
        return Texts().TekstWyswietlany;
    const bool locked = GetObliczeniaZablokowane();
    QString text;
    if (!Texts().BlednyTekst.isEmpty() && (locked || FNiePokazujBleduPola || IsMarkerText(Texts().BlednyTekst))) {
        text = ToDisplaySeparators(Texts().BlednyTekst);
    } else if (Texts().InputText.trimmed().isEmpty() && !(GetCzyZeraWidoczne() && FWartoscPelna) && FValue == 0) {
        text = Texts().InputText;
    } else if ((locked || (FNiePokazujBleduPola && !Texts().BlednyTekst.isEmpty()))
               && !Texts().BlednyTekst.startsWith(QStringLiteral("ERROR=SUM("))) {
        // A locked field without an error text shows its input here instead of its value.
        text = ToDisplaySeparators(Texts().BlednyTekst.isEmpty() || FNiePokazujBleduPola ? GetInputText()
                                                                                         : Texts().BlednyTekst);
    } else {
        text = DisplayNumberText(0, static_cast<Extended>(FValue), FMaxLength <= 0, false);
    }
    EditTexts().TekstWyswietlany = text;
    return text;
}

void TNumerField::SetAsTekst(const QString& Value)
{
    if (FLockTekst)
        return;
    if (Value.isEmpty()) {
        SetAsNumer(0);
        EditTexts().TekstWyswietlany.clear();
        FJestTekstWyswietlany = false;
        // Clearing a filled field marks it as modified even when its value was already 0.
        if (FWartoscPelna)
            SetModified(true);
        FWartoscPelna = false;
        return;
    }
    const QString trimmed = Value.trimmed();
    const QString text = trimmed.isEmpty() ? Value : trimmed;
    bool ok = false;
    try {
        QString digits = text;
        digits.remove(InternalThousandSeparator());
        int error = 0;
        const int64_t v = ParseInt64Text(digits, error, QChar(0));
        if (error == 0) {
            SetAsNumer(v);
            // A text of spaces alone never makes the field filled, even if it was parsed without
            // an error.
            FWartoscPelna = !trimmed.isEmpty();
            EditTexts().BlednyTekst.clear();
            EditTexts().ErrorText.clear();
            ok = true;
        }
    } catch (const platform::Exception&) {
        EditTexts().ErrorText.clear();
    }
    if (!ok) {
        // The reason is read before the store of 0 and written back after it, so that it cannot
        // get lost in between.
        const QString error = Texts().ErrorText;
        SetAsNumer(0);
        EditTexts().ErrorText = error;
        EditTexts().BlednyTekst = Value;
    }
}

void TNumerField::SetInputText(const QString& Value)
{
    if (Value != Texts().InputText)
        SetModified(true);
    if (!FLockInputCalc) {
        Extended v = 0;
        QString message;
        bool evaluated = false;
        // While BlednyTekst holds a marker text no formula is evaluated, and the input goes the
        // plain text way below.
        if (!IsMarkerText(Texts().BlednyTekst) && EvaluateInput(Value, v, message)) {
            evaluated = true;
            try {
                // A result out of range throws before anything is stored: the previous value stays
                // and the input becomes the error text, with no second try as plain text.
                SetAsKwota(v);
                FWartoscPelna = !Value.trimmed().isEmpty();
                EditTexts().BlednyTekst.clear();
                EditTexts().ErrorText.clear();
            } catch (const platform::Exception&) {
                EditTexts().BlednyTekst = Value;
            }
        }
        if (!evaluated) {
            {
                // The inner block ends the scope right after SetAsTekst, so the error steps below
                // run outside it.
                TSysValuesScope sys(FTecla3Fields);
                SetAsTekst(Value);
            }
            if (!Texts().BlednyTekst.isEmpty())
                AddErr(rb_BladSysMid, message);
            EditTexts().ErrorText = message;
        }
    }
    // With FLockInputCalc set, only the modified flag and this call take effect, and the value
    // stays as it was.
    TTecla3Field_::SetInputText(Value);
}

QString TNumerField::GetValueAsText()
{
    if (!SysValues())
        return GetAsTekst();
    // A zero is written as "0" only for a filled field that is not empty, so an empty field and an
    // entered zero remain distinct.
    if (FValue != 0 || (!GetEmptyValue() && FWartoscPelna))
        return QString::number(FValue);
    return QString();
}

void TNumerField::SetValueAsText(const QString& Value)
{
    if (!SysValues()) {
        SetAsTekst(Value);
        return;
    }
    // The full 64-bit value, as GetValueAsText writes it.
    bool ok = false;
    const qlonglong v = Value.trimmed().toLongLong(&ok);
    // Text that is not a whole 64-bit number, such as "12.5", is stored as 0.
    SetAsNumer(ok ? v : 0);
}

bool TNumerField::Test()
{
    if (!TestEnabled())
        return true;
    const int32_t before = ErrCount();
    // A marker text is not reported as unreadable; such a field goes on to the limits check.
    if (!Texts().BlednyTekst.isEmpty() && !IsMarkerText(Texts().BlednyTekst)) {
        if (ContainsAdderError(Texts().BlednyTekst))
            AddSysErr(2, AdderErrorMessage(UserSymbol()));
        else if (!Texts().ErrorText.isEmpty())
            AddSysErr(2,
                      QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na liczbę - \"%2\"")
                          .arg(Texts().BlednyTekst, Texts().ErrorText));
        else
            AddSysErr(2, QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na liczbę.").arg(Texts().BlednyTekst));
    } else if (FMin != 0 || FMax != 0) {
        const int64_t v = GetValue();
        const QString cannotBelow = QStringLiteral("Wartość nie może być mniejsza niż %1.").arg(-kLimit);
        if (v < FMin) {
            // With the lower limit 0, a value of -5 is an error only if the document checks
            // negatives; without that check errors begin below -2147483646.
            if (FMin == 0) {
                if (DocumentChecksNegatives())
                    AddSysErr(2, QStringLiteral("Wartość nie powinna być ujemna."));
                else if (v < -kLimit)
                    AddSysErr(2, cannotBelow);
            } else if (v < -kLimit) {
                AddSysErr(2, cannotBelow);
            } else {
                AddSysErr(2, QStringLiteral("Wartość nie powinna być mniejsza niż %1.").arg(FMin));
            }
        } else if (v > FMax) {
            // The message names the nearer cause: with FMax 100, the value 150 is reported against
            // 100, but 3000000000 against kLimit.
            if (v > kLimit)
                AddSysErr(2, QStringLiteral("Wartość nie może być większa od %1.").arg(kLimit));
            else
                AddSysErr(2, QStringLiteral("Wartość nie powinna być większa od %1.").arg(FMax));
        }
    }
    // Only a bounded length needs the display text: formatting every changed amount
    // of a large form in the test pass would cost more than its calculation.
    if (FMaxLength > 0)
        TestLength(GetTekstWyswietlany());
    // Comparing the counts makes an error from any of the checks above a failure, while errors
    // present before the call do not matter.
    return ErrCount() == before;
}

} // namespace calc
