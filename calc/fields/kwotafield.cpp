/*
 * Keeps an amount in extended precision, reads it from formulas or number texts, writes it in
 * system or display form and checks its limits; the percent field reuses all this with wider
 * limits and its own messages. SetInputText first evaluates the input as a formula and falls back
 * to SetAsTekst, which stores the number or, on failure, 0 together with the bad text. That bad
 * text then takes the value's place in GetAsTekst and decides what Test reports. FWartoscPelna
 * separates an entered zero from a field left blank, which the value alone cannot show.
 */
#include "calc/fields/kwotafield.h"

#include "calc/text/numbertext.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace calc {

using platform::Extended;

namespace {

// As ten-thousandths this is 922337203685477.5807.
constexpr int64_t kCurrencyMaxRaw = std::numeric_limits<int64_t>::max();
// The Currency range in ten-thousandths, one unit inside each end, as the checks
// compare value x 10000 against it.
constexpr Extended kUpperRaw = Extended(kCurrencyMaxRaw - 10000);
constexpr Extended kLowerRaw = Extended(-kCurrencyMaxRaw + 10000);

const platform::TFormatSettings& PointSettings()
{
    // Built once, on the first call; later changes to the system settings do not reach it. The
    // null thousands separator keeps grouping out of the text.
    static const platform::TFormatSettings fs = [] {
        platform::TFormatSettings s = platform::SystemFormatSettings();
        s.DecimalSeparator = QChar(u'.');
        s.ThousandSeparator = QChar(0);
        return s;
    }();
    return fs;
}

platform::Currency ClampToCurrency(Extended Value)
{
    platform::Currency result;
    if (platform::Currency::TryFromExtended(Value, result))
        return result;
    // Reached when the conversion refuses the value: anything not above zero goes to the lower
    // end.
    return platform::Currency::FromRaw(Value > 0 ? kCurrencyMaxRaw : std::numeric_limits<int64_t>::min());
}

// The general float text with "." that reads back as the same value: 15 significant
// digits when they do, more for the large amounts that need them.
QString GeneralText(Extended Value)
{
    QString text;
    // 1234567890123.4567 has 17 digits: at 15 it becomes 1234567890123.46, which reads back
    // differently, so the second round is needed. If no precision matches, the 19-digit text is
    // returned.
    for (int precision : {15, 17, 19}) {
        text = platform::FloatToStrF(Value, platform::TFloatFormat::ffGeneral, precision, 0, PointSettings());
        if (platform::StrToFloatDef(text, 0, PointSettings()) == Value)
            break;
    }
    return text;
}

} // namespace

// --- The amount field ---------------------------------------------------------------------

TKwotaField::TKwotaField(TTecla3Fields* Document) : TTypedValueField(Document)
{
    // What a module's read and write of the amount read lies on the flags' line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(TKwotaField, FCzyZeraWidoczne) % 64 == 0
                  && offsetof(TKwotaField, FTrunc) - offsetof(TKwotaField, FCzyZeraWidoczne) < 64);
#pragma GCC diagnostic pop
    // A non-zero default keeps the range check in Test running for a field without limits of its
    // own; it is skipped when FMin and FMax are both 0.
    FMax = CurrencyMaxUnits();
}

Extended TKwotaField::CurrencyMaxUnits()
{
    return platform::Currency::FromRaw(kCurrencyMaxRaw).ToExtended();
}

int64_t TKwotaField::GetAsNumer()
{
    // Halves go to the even neighbour; values beyond the 64-bit range stop at its ends.
    const Extended v = std::nearbyint(GetAsKwota());
    // Written as a negation so that a NaN lands here as well and gives 0. The bounds lie just
    // inside the 64-bit range, about 9.223e18, so the cast below cannot overflow.
    if (!(v > -9.2e18L))
        return v < 0 ? std::numeric_limits<int64_t>::min() : 0;
    if (v >= 9.2e18L)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

void TKwotaField::StoreKwota(const Extended& Value)
{
    Store<void>(Value);
}

long double TKwotaField::CompareAsKwota(long double Value)
{
    // Only the argument is rounded to the field's step; the field's amount is taken as it is. The
    // sign tells which is larger, and differences under one ten-thousandth count as equal.
    const Extended d = GetAsKwota() - RoundToStep(FTrunc, Value, FRound);
    return std::fabs(d) < 0.0001L ? 0 : d;
}

long double TKwotaField::CompareAsProcent(long double Value)
{
    // Same rule as CompareAsKwota, with a much finer tolerance.
    const Extended d = GetAsProcent() - RoundToStep(FTrunc, Value, FRound);
    return std::fabs(d) < 1e-9L ? 0 : d;
}

platform::Currency TKwotaField::GetMax()
{
    // FMax can lie far outside the Currency range, as it does in the percent field, so it is
    // clamped, not just converted.
    return ClampToCurrency(FMax);
}

platform::Currency TKwotaField::GetMin()
{
    return ClampToCurrency(FMin);
}

bool TKwotaField::DashEnding()
{
    interfaces::IRObjectPolaFormul* settings = GetRObject();
    return settings && settings->Get_zakanczanieKwotBezDec();
}

QString TKwotaField::FormatValue(QChar ThousandSeparator, bool DashForm)
{
    return FormatNumberText(0, FDec, InternalDecimalSeparator(), FValue, ThousandSeparator, DashForm);
}

// --- Texts ----------------------------------------------------------------------------------

// The value as stored: the field's decimals, or as many more as the value needs to read
// back as it is (a value of more decimals than shown, a step coarser than the
// decimals).
QString TKwotaField::StoredValueText()
{
    const QChar decimal = InternalDecimalSeparator();
    // Reads the text back and allows a relative error of 1e-15, because the decimal text of a
    // binary fraction is rarely exact.
    const auto keeps = [&](const QString& text) {
        int error = 0;
        bool dash = false;
        const Extended back = ParseNumberText(text, error, decimal, QChar(0), dash);
        return error == 0 && std::fabs(back - FValue) <= std::fabs(FValue) * 1e-15L;
    };
    QString text = FormatValue(QChar(0), false);
    // With two decimals, 1.2345 fails as "1.23" and again with three decimals, and is kept as
    // "1.2345". The search stops at 18 decimals; an infinity or NaN skips it, since more decimals
    // would not help.
    for (int dec = FDec + 1; dec <= 18 && std::isfinite(FValue) && !keeps(text); ++dec)
        text = FormatNumberText(0, uint8_t(dec), decimal, FValue, QChar(0), false);
    return text;
}

QString TKwotaField::GetAsTekst()
{
    if (!Texts().BlednyTekst.isEmpty())
        return Texts().BlednyTekst;
    // Amounts up to 1e-9 either way count as zero, and a zero is written only when zeros are
    // visible and the field was filled.
    if (!(GetCzyZeraWidoczne() && FWartoscPelna) && std::fabs(FValue) <= 1e-9L)
        return QString();
    if (SysValues()) {
        // A read amount keeps its value text as its input ("IT"): that text is handed
        // out rather than a new one of the same characters.
        if (!Texts().InputText.isEmpty()
            && IsNumberText(Texts().InputText, 0, FDec, InternalDecimalSeparator(), FValue, QChar(0), false))
            return Texts().InputText;
        return StoredValueText();
    }
    return DisplayNumberText(FDec, FValue, false, DashEnding());
}

QString TKwotaField::GetTekstWyswietlany()
{
    // A prepared text is returned as it is; the flag makes an empty one count too.
    if (!Texts().TekstWyswietlany.isEmpty() || FJestTekstWyswietlany)
        return Texts().TekstWyswietlany;
    QString text;
    // A hidden zero over a blank input shows that input, so spaces stay spaces. Next, the value is
    // shown unless calculation is blocked, a marker is set or a hidden error is present. An adder
    // shows its sum even when calculation is blocked, and a text starting with "ERROR=SUM(" shows
    // it in any case.
    if (!(GetCzyZeraWidoczne() && FWartoscPelna) && Texts().InputText.trimmed().isEmpty()
        && std::fabs(FValue) <= 1e-9L) {
        text = Texts().InputText;
    } else if (((!GetObliczeniaZablokowane() || IsAdder()) && !IsMarkerText(Texts().BlednyTekst)
                && !(FNiePokazujBleduPola && !Texts().BlednyTekst.isEmpty()))
               || Texts().BlednyTekst.startsWith(QStringLiteral("ERROR=SUM("))) {
        // Boxed digits take no thousands separator.
        text = DisplayNumberText(FDec, FValue, FMaxLength <= 0, DashEnding());
    } else {
        // What remains is shown as text: the bad text if there is one, else the input.
        text = ToDisplaySeparators(Texts().BlednyTekst.isEmpty() ? GetInputText() : Texts().BlednyTekst);
    }
    EditTexts().TekstWyswietlany = text;
    return text;
}

void TKwotaField::SetAsTekst(const QString& Value)
{
    if (FLockTekst)
        return;
    if (Value.isEmpty()) {
        SetAsKwota(0);
        EditTexts().TekstWyswietlany.clear();
        FJestTekstWyswietlany = false;
        // Going from filled to blank is a change even when the amount was already 0.
        if (FWartoscPelna)
            SetModified(true);
        FWartoscPelna = false;
        EditTexts().BlednyTekst.clear();
        EditTexts().ErrorText.clear();
        return;
    }
    const QString trimmed = Value.trimmed();
    bool ok = false;
    try {
        int error = 0;
        bool dash = false;
        Extended v = 0;
        QChar decimal;
        if (SysValues()) {
            decimal = InternalDecimalSeparator();
            v = ParseNumberText(trimmed, error, decimal, InternalThousandSeparator(), dash);
            // A second try with the middle dot as the decimal separator, for texts the internal
            // separator does not fit.
            if (error != 0) {
                decimal = QChar(0x00B7);
                v = ParseNumberText(trimmed, error, decimal, InternalThousandSeparator(), dash);
            }
        } else {
            QString compact = Value;
            // Allows spaces as grouping: "1 234,50" is parsed as "1234,50".
            compact.remove(u' ');
            decimal = DisplayDecimalSeparator();
            v = ParseNumberText(compact, error, decimal, DisplayThousandSeparator(), dash);
        }
        if (error == 0) {
            SetAsKwota(v);
            FWartoscPelna = !trimmed.isEmpty();
            ApplyOutputTextSeparators();
            // While data is loading, an amount ending in dash decimals switches on the setting
            // that DashEnding() reads, so that amounts are shown in the same style. It is not
            // switched off here.
            if (DocumentLoadsData() && EndsWithDashDecimals(trimmed, decimal))
                if (interfaces::IRObjectPolaFormul* settings = GetRObject())
                    settings->Set_zakanczanieKwotBezDec(true);
            EditTexts().BlednyTekst.clear();
            EditTexts().ErrorText.clear();
            ok = true;
        }
    } catch (const platform::Exception&) {
        EditTexts().ErrorText.clear();
    }
    if (!ok) {
        // The error text is saved and put back around the store, so it survives whatever the store
        // does to the texts. The bad text is set last for the same reason, untrimmed.
        const QString error = Texts().ErrorText;
        SetAsKwota(0);
        EditTexts().ErrorText = error;
        EditTexts().BlednyTekst = Value;
    }
}

void TKwotaField::SetInputText(const QString& Value)
{
    // An adder keeps its items: a plain text typed over it is not taken.
    if (!Value.isEmpty() && IsAdder() && !Value.contains(QStringLiteral("=SUM("), Qt::CaseInsensitive))
        return;
    // Compared before the base class stores the new text at the end; afterwards the two would be
    // equal.
    if (Value != Texts().InputText)
        SetModified(true);
    if (!FLockInputCalc) {
        Extended v = 0;
        QString message;
        // A marker is not evaluated as a formula, and its message stays empty.
        if (!IsMarkerText(Value) && EvaluateInput(Value, v, message)) {
            SetAsKwota(v);
            FWartoscPelna = !Value.trimmed().isEmpty();
            EditTexts().BlednyTekst.clear();
            EditTexts().ErrorText.clear();
        } else {
            {
                // The formula failed, but the text may still be a plain number in system form.
                // SetAsTekst decides, within this scope.
                TSysValuesScope sys(FTecla3Fields);
                SetAsTekst(Value);
            }
            // The evaluator's message is kept only when the number reading failed too; otherwise
            // the text was good.
            if (!Texts().BlednyTekst.isEmpty())
                EditTexts().ErrorText = message;
        }
    }
    TTecla3Field_::SetInputText(Value);
}

QString TKwotaField::GetValueAsText()
{
    if (!SysValues())
        return GetAsTekst();
    // An entered zero gives "0", a blank field gives an empty text.
    if (FValue != 0 || (!GetEmptyValue() && FWartoscPelna))
        return GeneralText(FValue);
    return QString();
}

void TKwotaField::SetValueAsText(const QString& Value)
{
    if (!SysValues()) {
        SetAsTekst(Value);
        return;
    }
    // Counterpart of GeneralText, with "." as the decimal separator. A text that is no number
    // stores 0 and sets no bad text here.
    SetAsKwota(platform::StrToFloatDef(Value.trimmed(), 0, PointSettings()));
}

// --- Checks ---------------------------------------------------------------------------------

QString TKwotaField::InvalidTextMessage()
{
    // Both texts go into one arg() call, which fills the places in a single step: a "%2" typed by
    // the user is not taken for a place.
    if (!Texts().ErrorText.isEmpty())
        return QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na kwotę - \"%2\"")
            .arg(Texts().BlednyTekst, Texts().ErrorText);
    return QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na kwotę.").arg(Texts().BlednyTekst);
}

void TKwotaField::TestRange(Extended Value)
{
    // The settings object is used without a null test, so it must exist when this is called.
    interfaces::IRObjectPolaFormul& settings = *GetRObject();
    // Value x 10000 in extended precision: an amount past the Currency range is
    // compared, not converted, so it cannot overflow.
    const Extended raw = Value * 10000;
    if (Value < FMin) {
        const QString below = QStringLiteral("Wartość nie może być mniejsza niż %1.")
                                  .arg(FormatAmountForSettings(settings, kLowerRaw / 10000));
        // With a lower limit of 0, negative amounts are reported only if the document checks them;
        // otherwise just those past the Currency range are. With FMin = 100, a value of 50 is
        // reported against 100, and a value past the range against the range's end.
        if (FMin == 0) {
            if (DocumentChecksNegatives())
                AddSysErr(2, QStringLiteral("Wartość nie powinna być ujemna."));
            else if (raw < kLowerRaw)
                AddSysErr(2, below);
        } else if (raw < kLowerRaw) {
            AddSysErr(2, below);
        } else {
            AddSysErr(2,
                      QStringLiteral("Wartość nie powinna być mniejsza niż %1.")
                          .arg(FormatAmountForSettings(settings, FMin)));
        }
    } else if (Value > FMax + 0.0001L) {
        // Above the limit, one ten-thousandth is tolerated. The message then names the field's
        // limit while the value still fits Currency, and the end of the Currency range when it
        // does not.
        if (raw <= kUpperRaw)
            AddSysErr(
                2,
                QStringLiteral("Wartość nie powinna być większa od %1.").arg(FormatAmountForSettings(settings, FMax)));
        else
            AddSysErr(2,
                      QStringLiteral("Wartość nie może być większa od %1.")
                          .arg(FormatAmountForSettings(settings, kUpperRaw / 10000)));
    }
}

bool TKwotaField::Test()
{
    if (!TestEnabled())
        return true;
    // The result comes from comparing error counts, so the range and length checks need not return
    // anything.
    const int32_t before = ErrCount();
    if (!Texts().BlednyTekst.isEmpty() && !IsMarkerText(Texts().BlednyTekst)) {
        // A bad text leaves no value worth checking, so the range is skipped. A faulty adder gets
        // its own message, naming the field's symbol.
        if (ContainsAdderError(Texts().BlednyTekst))
            AddSysErr(2, AdderErrorMessage(UserSymbol()));
        else
            AddSysErr(2, InvalidTextMessage());
    } else if (FMin != 0 || FMax != 0) {
        TestRange(TestedValue());
    }
    // Only a bounded length needs the display text: formatting every changed amount
    // of a large form in the test pass would cost more than its calculation.
    if (FMaxLength > 0)
        TestLength(GetTekstWyswietlany());
    return ErrCount() == before;
}

// --- The percent field ----------------------------------------------------------------------

TProcentField::TProcentField(TTecla3Fields* Document) : TKwotaField(Document)
{
    // Replaces the Currency maximum set by the base constructor, as a percent value is not held to
    // that range.
    FMax = UpperBound();
}

Extended TProcentField::UpperBound()
{
    return std::numeric_limits<Extended>::max() / 10 - 1;
}

Extended TProcentField::LowerBound()
{
    return -std::numeric_limits<Extended>::max() + 1;
}

interfaces::HRESULT TProcentField::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    // Both ids get the same pointer. The cast through TFloatValueLimits selects which base the
    // interface is taken from, and the reference is added before the pointer is handed out, so the
    // caller must release it.
    if (obj && (iid == interfaces::IFormularzeZUV_FloatValue::IID || iid == interfaces::IFormularzeZUV_Value::IID)) {
        _AddRef();
        *obj = static_cast<interfaces::IFormularzeZUV_FloatValue*>(static_cast<TFloatValueLimits*>(this));
        return platform::S_OK;
    }
    return TKwotaField::QueryInterface(iid, obj);
}

QString TProcentField::InvalidTextMessage()
{
    if (!Texts().ErrorText.isEmpty())
        return QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na wartość liczbową - \"%2\"")
            .arg(Texts().BlednyTekst, Texts().ErrorText);
    return QStringLiteral("Tekstu \"%1\" nie można przetłumaczyć na wartość liczbową.").arg(Texts().BlednyTekst);
}

void TProcentField::TestRange(Extended Value)
{
    interfaces::IRObjectPolaFormul& settings = *GetRObject();
    // Same order of cases as for the amount, but Value itself is compared: these bounds are near
    // the end of the extended range, where multiplying by 10000 could overflow.
    if (Value < FMin) {
        const QString below = QStringLiteral("Wartość nie może być mniejsza niż %1.")
                                  .arg(FormatAmountForSettings(settings, LowerBound()));
        if (FMin == 0) {
            if (DocumentChecksNegatives())
                AddSysErr(2, QStringLiteral("Wartość nie powinna być ujemna."));
            else if (Value < LowerBound())
                AddSysErr(2, below);
        } else if (Value < LowerBound()) {
            AddSysErr(2, below);
        } else {
            AddSysErr(2,
                      QStringLiteral("Wartość nie powinna być mniejsza niż %1.")
                          .arg(FormatAmountForSettings(settings, FMin)));
        }
    } else if (Value > FMax) {
        // No tolerance above FMax here, unlike the amount's check.
        if (Value <= UpperBound())
            AddSysErr(
                2,
                QStringLiteral("Wartość nie powinna być większa od %1.").arg(FormatAmountForSettings(settings, FMax)));
        else
            AddSysErr(2,
                      QStringLiteral("Wartość nie może być większa od %1.")
                          .arg(FormatAmountForSettings(settings, UpperBound())));
    }
}

} // namespace calc
