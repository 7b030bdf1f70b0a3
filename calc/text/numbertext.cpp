#include "calc/text/numbertext.h"

#include "interfaces/enginedocument.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

#include <cmath>

namespace calc {

namespace {

// Machine text: "." before the decimals, no grouping.
const platform::TFormatSettings& PointSettings()
{
    static const platform::TFormatSettings fs = [] {
        platform::TFormatSettings s;
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = QChar(0);
        return s;
    }();
    return fs;
}

using platform::TFloatText;

QStringView View(const TFloatText& text)
{
    return QStringView(text.constData(), text.size());
}

// The value with the given decimals, "." as separator; an exponent form, "NAN" or
// "INF" when a fixed form cannot be written. Written into a buffer: the rounding
// only reads these texts.
void FixedText(Extended value, int decimals, TFloatText& text)
{
    platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 18, decimals, PointSettings(), text);
}

// Only a sign, digits and a point: the fixed form was written.
bool IsPlainFixed(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(platform::IsAsciiDigit(c) || c == u'.' || c == u'-'))
            return false;
    return true;
}

bool ReadPointText(QStringView text, Extended& value)
{
    return platform::TryStrToFloat(text, value, PointSettings());
}

constexpr uint64_t kPowersOfTen[20] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL,
                                       10000000000000000000ULL};

// The value times 10^decimals, correctly rounded with exact halves away from zero, in
// exact integer arithmetic on the value's binary digits; false when the result would
// have more than 18 digits (the general text conversion then writes it).
bool ScaledDigits(Extended value, int decimals, uint64_t& digits)
{
    int exponent = 0;
    const Extended fraction = std::frexp(std::fabs(value), &exponent);
    if (fraction == 0) {
        digits = 0;
        return true;
    }
    // |value| = mantissa * 2^-shift with a 64-bit mantissa.
    const auto mantissa = uint64_t(std::ldexp(fraction, 64));
    const int shift = 64 - exponent;
    if (shift <= 0)
        return false; // 2^63 or more
    if (shift > 126) {
        digits = 0; // below 2^-62 even after scaling: rounds to 0
        return true;
    }
    using uint128 = unsigned __int128;
    const uint128 product = uint128(mantissa) * kPowersOfTen[decimals];
    uint128 quotient = product >> shift;
    const uint128 remainder = product - (quotient << shift);
    if (remainder >= (uint128(1) << (shift - 1)))
        ++quotient;
    if (quotient >= kPowersOfTen[18])
        return false;
    digits = uint64_t(quotient);
    return true;
}

// The digits of the value's fixed text with the given decimals (at most 18), as one
// integer, when that text is known without writing it: below 10^(18 - decimals) the
// text holds at most 18 significant digits, so it is the value rounded half away from
// zero at those decimals, which is what ScaledDigits computes. False otherwise (the
// text is then written and read).
bool FixedDigits(Extended value, int decimals, uint64_t& digits)
{
    return std::fabs(value) < Extended(kPowersOfTen[18 - decimals]) && ScaledDigits(value, decimals, digits);
}

// digits / 10^decimals with the sign of sign, as reading the fixed text gives it: one
// division of two exact values, correctly rounded.
Extended FromDigits(uint64_t digits, int decimals, Extended sign)
{
    const Extended magnitude = Extended(digits) / Extended(kPowersOfTen[decimals]);
    return std::signbit(sign) ? -magnitude : magnitude;
}

// Adds one unit of the last written digit to the magnitude of a plain fixed text
// ("-2.34" becomes "-2.35", "9.99" becomes "10.00").
void IncrementLastDigit(TFloatText& text)
{
    qsizetype i = text.size() - 1;
    for (; i >= 0; --i) {
        const char16_t c = text[i];
        if (c == u'.')
            continue;
        if (c == u'-')
            break;
        if (c != u'9') {
            text[i] = char16_t(c + 1);
            return;
        }
        text[i] = u'0';
    }
    text.insert(text.begin() + (i + 1), u'1');
}

// Whole part of Value / Step with halves (read from nine decimals of the quotient)
// moved away from zero; false when nothing could be read. With exact, a quotient whose
// text FixedDigits knows is taken from its digits instead of its text.
bool RoundedQuotient(Extended value, Extended step, Extended& whole, bool exact)
{
    const Extended quotient = value / step;
    uint64_t digits = 0;
    if (exact && FixedDigits(quotient, 10, digits)) {
        whole = FromDigits(digits / kPowersOfTen[10], 0, quotient);
        // The first of the nine decimals decides: "0.5…" reads as 0.5 or more.
        if (digits % kPowersOfTen[10] >= 5 * kPowersOfTen[9])
            whole += value >= 0 ? 1 : -1;
        return true;
    }
    TFloatText buffer;
    FixedText(quotient, 10, buffer);
    const QStringView text = View(buffer);
    if (!IsPlainFixed(text)) {
        if (!std::isfinite(quotient))
            return false;
        whole = std::round(quotient);
        return true;
    }
    const qsizetype point = text.indexOf(u'.');
    if (!ReadPointText(text.left(point), whole))
        return false;
    TFloatText fractionText;
    fractionText.append(u"0.", 2);
    const QStringView decimals = text.mid(point + 1, 9);
    fractionText.append(decimals.utf16(), decimals.size());
    Extended fraction = 0;
    if (!ReadPointText(View(fractionText), fraction))
        return false;
    if (fraction >= 0.5L)
        whole += value >= 0 ? 1 : -1;
    return true;
}

// The decimals a step is written with (0.05 has 2), at most 18.
int StepDecimals(Extended step)
{
    Extended scaled = step;
    for (int k = 0; k < 18; ++k, scaled *= 10)
        if (std::fabs(scaled - std::round(scaled)) <= scaled * 1e-9L)
            return k;
    return 18;
}

// Steps below 1 that are powers of ten: the value's text with ten decimals, cut after
// the step's decimals, one step added away from zero when the next digit is 5 or more.
void RoundToDecimalStep(Extended& result, int digitsOfInverse, bool exact)
{
    const int kept = digitsOfInverse - 1;
    uint64_t digits = 0;
    if (exact && kept < 10 && FixedDigits(result, 10, digits)) {
        const uint64_t unit = kPowersOfTen[10 - kept];
        uint64_t cut = digits / unit;
        if (digits % unit >= 5 * (unit / 10))
            ++cut;
        result = FromDigits(cut, kept, result);
        return;
    }
    TFloatText text;
    FixedText(result, 10, text);
    if (!IsPlainFixed(View(text))) {
        result = std::round(result);
        return;
    }
    const qsizetype point = View(text).indexOf(u'.');
    const bool roundUp = kept < 10 && text[point + 1 + kept] >= u'5';
    text.resize(point + (kept > 0 ? 1 + qMin(kept, 10) : 0));
    if (roundUp)
        IncrementLastDigit(text);
    Extended value = 0;
    if (ReadPointText(View(text), value))
        result = value;
}

// Other steps below 1: the nearest multiple of the step, halves away from zero,
// written with the step's decimals.
void RoundToOtherStep(Extended& result, Extended step, bool exact)
{
    Extended whole = 0;
    if (!RoundedQuotient(result, step, whole, exact))
        return;
    const Extended multiple = whole * step;
    const int decimals = StepDecimals(step);
    uint64_t digits = 0;
    if (exact && FixedDigits(multiple, decimals, digits)) {
        result = FromDigits(digits, decimals, multiple);
        return;
    }
    TFloatText text;
    FixedText(multiple, decimals, text);
    Extended value = multiple;
    if (IsPlainFixed(View(text)))
        ReadPointText(View(text), value);
    result = value;
}

// FloatToStrF's number format for values whose scaled digits fit 18 digits.
bool FastNumberText(Extended value, int decimals, QChar decimalSeparator, QChar thousandSeparator, TFloatText& text)
{
    uint64_t digits = 0;
    if (!ScaledDigits(value, decimals, digits))
        return false;
    char16_t buffer[64];
    char16_t* end = buffer + 64;
    char16_t* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = char16_t(u'0' + digits % 10);
        digits /= 10;
    }
    if (decimals > 0 && !decimalSeparator.isNull())
        *--p = decimalSeparator.unicode();
    int written = 0;
    do {
        if (written > 0 && written % 3 == 0 && !thousandSeparator.isNull())
            *--p = thousandSeparator.unicode();
        *--p = char16_t(u'0' + digits % 10);
        digits /= 10;
        ++written;
    } while (digits != 0);
    if (std::signbit(value))
        *--p = u'-';
    text.clear();
    text.append(p, end - p);
    return true;
}

// Reads "[sign]digits[separator digits]" of at most 19 digits as one division of two
// exact values, which is correctly rounded as the general reading is; false for any
// other text.
bool FastReadNumber(QStringView text, QChar decimalSeparator, Extended& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint64_t mantissa = 0;
    int digitCount = 0;
    int decimals = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digitCount > 19)
                return false;
            mantissa = mantissa * 10 + (c - u'0');
            if (separatorSeen)
                ++decimals;
        } else if (c == decimalSeparator.unicode() && !decimalSeparator.isNull() && !separatorSeen) {
            separatorSeen = true;
        } else {
            return false;
        }
    }
    if (digitCount == 0)
        return false;
    const Extended magnitude = Extended(mantissa) / Extended(kPowersOfTen[decimals]);
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

namespace {

// The rounding of RoundToStep; exact takes the integer paths where they are known to
// give what the texts give.
Extended RoundToStepImpl(bool Truncate, Extended Value, Extended Step, bool exact)
{
    if (Value == 0)
        return 0;
    Extended result = Value;
    if (!std::isfinite(Value))
        return result;

    uint64_t digits = 0;
    if (Truncate && exact && FixedDigits(Value, 11, digits)) {
        result = FromDigits(digits / kPowersOfTen[11], 0, Value);
    } else if (Truncate) {
        TFloatText buffer;
        FixedText(Value, 11, buffer);
        const QStringView text = View(buffer);
        const qsizetype point = text.indexOf(u'.');
        Extended whole = 0;
        if (ReadPointText(point < 0 ? text : text.left(point), whole))
            result = whole;
    }

    if (!(Step > 0)) {
        // nothing more
    } else if (Step < 1) {
        const Extended inverse = std::round(1 / Step);
        // The inverse's fixed text is "1" and zeros exactly when it is 10^0 to 10^17
        // (from 10^18 on it is written with an exponent).
        int inverseDigits = 0;
        if (exact) {
            for (int k = 0; k <= 17 && inverseDigits == 0; ++k)
                if (inverse == Extended(kPowersOfTen[k]))
                    inverseDigits = k + 1;
        } else {
            TFloatText buffer;
            FixedText(inverse, 0, buffer);
            const QStringView inverseText = View(buffer);
            if (inverseText.startsWith(u'1') && inverseText.count(u'0') == inverseText.size() - 1)
                inverseDigits = int(inverseText.size());
        }
        if (inverseDigits > 0 && std::fabs(inverse * Step - 1) < 1e-9L)
            RoundToDecimalStep(result, inverseDigits, exact);
        else
            RoundToOtherStep(result, Step, exact);
    } else {
        Extended whole = 0;
        if (RoundedQuotient(result, Step, whole, exact))
            result = std::nearbyint(whole * Step);
    }

    if (result == 0)
        result = 0; // no negative zero
    return result;
}

} // namespace

Extended RoundToStepGeneral(bool Truncate, Extended Value, Extended Step)
{
    return RoundToStepImpl(Truncate, Value, Step, true);
}

Extended RoundToStepByText(bool Truncate, Extended Value, Extended Step)
{
    return RoundToStepImpl(Truncate, Value, Step, false);
}

namespace {

bool EndsWith(const TFloatText& text, QChar c)
{
    return !text.isEmpty() && text.back() == c.unicode();
}

// FormatNumberText's text in a buffer.
void WriteNumberText(uint8_t Width, uint8_t Decimals, QChar DecimalSeparator, Extended Value, QChar ThousandSeparator,
                     bool DashForm, TFloatText& text)
{
    const int decimals = qMin<int>(Decimals, 18);
    if (Value == 0)
        Value = 0; // a negative zero is not a negative value
    if (!std::isfinite(Value) || !FastNumberText(Value, decimals, DecimalSeparator, ThousandSeparator, text)) {
        platform::TFormatSettings fs;
        fs.DecimalSeparator = DecimalSeparator;
        fs.ThousandSeparator = ThousandSeparator;
        platform::FloatToStrF(Value, platform::TFloatFormat::ffNumber, 18, decimals, fs, text);
    }

    const bool fixedForm = std::isfinite(Value) && !View(text).contains(u'E');
    if (fixedForm) {
        const bool hasSeparator = !DecimalSeparator.isNull();
        bool hasDecimals = decimals > 0;
        auto chop = [&text](qsizetype n) { text.resize(qMax<qsizetype>(0, text.size() - n)); };
        if (decimals >= 1 && decimals <= 9 && DashForm && platform::Frac(Value) == 0) {
            chop(hasSeparator ? decimals + 1 : decimals);
            hasDecimals = false;
        } else if (decimals >= 10 && hasSeparator) {
            while (EndsWith(text, u'0'))
                chop(1);
            if (EndsWith(text, DecimalSeparator)) {
                chop(1);
                hasDecimals = false;
            }
        }
        if (!hasDecimals && DashForm) {
            if (hasSeparator)
                text.append(DecimalSeparator.unicode());
            text.append(u'-');
        }
    }

    if (text.size() < Width) {
        const qsizetype pad = qMin<qsizetype>(Width - text.size(), 39);
        text.insert(text.begin(), pad, u' ');
    }
}

} // namespace

QString FormatNumberText(uint8_t Width, uint8_t Decimals, QChar DecimalSeparator, Extended Value,
                         QChar ThousandSeparator, bool DashForm)
{
    TFloatText text;
    WriteNumberText(Width, Decimals, DecimalSeparator, Value, ThousandSeparator, DashForm, text);
    return View(text).toString();
}

bool IsNumberText(QStringView Text, uint8_t Width, uint8_t Decimals, QChar DecimalSeparator, Extended Value,
                  QChar ThousandSeparator, bool DashForm)
{
    TFloatText text;
    WriteNumberText(Width, Decimals, DecimalSeparator, Value, ThousandSeparator, DashForm, text);
    return View(text) == Text;
}

QString FormatAmountForSettings(interfaces::IRObjectPolaFormul& Settings, Extended Value)
{
    return FormatNumberText(0, Settings.Get_dokladnoscKwot(), QChar(interfaces::kInternalDecimalSeparator), Value,
                            QChar(interfaces::kInternalThousandSeparator), Settings.Get_zakanczanieKwotBezDec());
}

bool EndsWithDashDecimals(const QString& Text, QChar DecimalSeparator)
{
    if (Text.size() < 2 || !Text.endsWith(u'-'))
        return false;
    const QChar before = Text.at(Text.size() - 2);
    return before == DecimalSeparator || (DecimalSeparator != u',' && before == u',');
}

Extended ParseNumberText(const QString& Text, int& Error, QChar DecimalSeparator, QChar ThousandSeparator,
                         bool& DashForm)
{
    Error = 0;
    DashForm = false;
    QString text = platform::Trim(Text);
    if (!ThousandSeparator.isNull())
        text.remove(ThousandSeparator);
    if (text.isEmpty())
        return 0;

    Extended value = 0;
    if (FastReadNumber(text, DecimalSeparator, value))
        return value;
    platform::TFormatSettings fs;
    fs.DecimalSeparator = DecimalSeparator;
    fs.ThousandSeparator = QChar(0);
    if (platform::TryStrToFloat(text, value, fs))
        return value;
    if (EndsWithDashDecimals(text, DecimalSeparator)) {
        text.chop(2);
        text += DecimalSeparator;
        text += QStringLiteral("00");
        if (platform::TryStrToFloat(text, value, fs)) {
            DashForm = true;
            return value;
        }
    }
    Error = 1;
    return 0;
}

Extended ParseNumberForSettings(interfaces::IRObjectPolaFormul* Settings, const QString& Text, int& Error,
                                bool& DashForm)
{
    QChar decimal = u',';
    QChar thousand = u' ';
    if (Text.contains(QChar(interfaces::kInternalDecimalSeparator))
        || Text.contains(QChar(interfaces::kInternalThousandSeparator))) {
        decimal = QChar(interfaces::kInternalDecimalSeparator);
        thousand = QChar(interfaces::kInternalThousandSeparator);
    } else if (Settings) {
        decimal = interfaces::FirstCharOrNul(interfaces::SettingsDecimalSign(*Settings));
        thousand = interfaces::FirstCharOrNul(interfaces::SettingsThousandSign(*Settings));
    }
    return ParseNumberText(Text, Error, decimal, thousand, DashForm);
}

int64_t ParseInt64Text(const QString& Text, int& Error, QChar ThousandSeparator)
{
    Error = 0;
    QString text = platform::Trim(Text);
    if (!ThousandSeparator.isNull())
        text.remove(ThousandSeparator);
    if (text.isEmpty())
        return 0;

    qsizetype i = 0;
    const bool negative = text.at(0) == u'-';
    if (negative || text.at(0) == u'+')
        ++i;
    // The magnitude in unsigned arithmetic; the most negative value is one above the
    // largest positive one.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!platform::IsAsciiDigit(c))
            break;
        const uint64_t digit = c.unicode() - u'0';
        if (magnitude > (limit - digit) / 10)
            break; // the digit that would overflow is the unreadable one
        magnitude = magnitude * 10 + digit;
        anyDigit = true;
    }
    if (i < text.size() || !anyDigit)
        Error = 1;
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

} // namespace calc
