#include "core/text/numberutils.h"

#include "core/text/textutils.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

#include <cmath>

namespace core {

using platform::Currency;
using platform::Extended;
using platform::IsAsciiDigit;

namespace {

bool IsNumberRunChar(QChar c, QChar decChar, QChar thChar)
{
    return IsAsciiDigit(c) || c == decChar || c == thChar;
}

// 2. A run of number characters is a number when it holds a digit and not the decimal
// separator twice in a row.
bool IsNumberRun(QStringView run, QChar decChar)
{
    bool digit = false;
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (IsAsciiDigit(run[i]))
            digit = true;
        else if (run[i] == decChar && i > 0 && run[i - 1] == decChar)
            return false;
    }
    return digit;
}

bool IsBlankText(const QString& text)
{
    return platform::Trim(text).isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers inside free text

TExtractFloatsWordsArray ExtractFloatsWords(const QString& Text, QChar DecChar, QChar ThChar)
{
    TExtractFloatsWordsArray words;
    QString run;
    bool inNumber = false;
    for (QChar c : Text) {
        const bool numberChar = IsNumberRunChar(c, DecChar, ThChar);
        if (!run.isEmpty() && numberChar != inNumber) {
            if (!inNumber) {
                // 3. A plain run is emitted before the number that follows it.
                words.push_back({run, false});
                run.clear();
            } else if (IsNumberRun(run, DecChar)) {
                words.push_back({run, true});
                run.clear();
            }
            // Otherwise the run is no number and goes on as plain text.
        }
        inNumber = numberChar;
        run += c;
    }
    if (!run.isEmpty())
        words.push_back({run, inNumber && IsNumberRun(run, DecChar)});
    return words;
}

QString ReplaceNumberSeparators(const QString& Text, QChar OldDec, QChar OldThousand, QChar NewDec, QChar NewThousand)
{
    if (IsBlankText(Text))
        return Text;
    QString result;
    result.reserve(Text.size());
    for (const TExtractFloatsWord& word : ExtractFloatsWords(Text, OldDec, OldThousand)) {
        if (!word.IsNumber) {
            result += word.Text;
            continue;
        }
        // Both replacements at once, so that swapped separators do not collide.
        for (QChar c : word.Text) {
            if (c == OldDec)
                c = NewDec;
            else if (c == OldThousand)
                c = NewThousand;
            if (!c.isNull())
                result += c;
        }
    }
    return result;
}

QString FormatNumbersInText(const QString& Text, QChar DecChar, QChar ThChar)
{
    int noCaret = -1;
    return FormatNumbersInTextEx(Text, DecChar, ThChar, true, noCaret);
}

QString FormatNumbersInTextEx(const QString& Text, QChar DecChar, QChar ThChar, bool Group, int& CaretPos)
{
    // 5.
    if (IsBlankText(Text)) {
        if (CaretPos >= 1)
            CaretPos = 1;
        return QString();
    }
    const int caret = CaretPos >= 1 && CaretPos <= Text.size() ? CaretPos - 1 : -1;
    int newCaret = -1;
    qsizetype in = 0; // index in Text of the run's current character
    QString result;
    result.reserve(Text.size() + Text.size() / 3);
    for (const TExtractFloatsWord& word : ExtractFloatsWords(Text, DecChar, ThChar)) {
        if (!word.IsNumber) {
            // 3.
            if (caret >= in && caret < in + word.Text.size())
                newCaret = int(result.size() + (caret - in)) + 1;
            result += word.Text;
            in += word.Text.size();
            continue;
        }
        // 1.-2. The integer part keeps its digits only, regrouped.
        qsizetype intEnd = word.Text.indexOf(DecChar);
        if (intEnd < 0)
            intEnd = word.Text.size();
        int digitsLeft = 0;
        for (qsizetype i = 0; i < intEnd; ++i)
            digitsLeft += IsAsciiDigit(word.Text[i]) ? 1 : 0;
        const int digits = digitsLeft;
        for (qsizetype i = 0; i < word.Text.size(); ++i, ++in) {
            const QChar c = word.Text[i];
            if (i < intEnd) {
                if (!IsAsciiDigit(c)) {
                    // 4. A removed character leaves the caret where it stood.
                    if (in == caret)
                        newCaret = int(result.size()) + 1;
                    continue;
                }
                if (Group && !ThChar.isNull() && digitsLeft < digits && digitsLeft % 3 == 0)
                    result += ThChar;
                --digitsLeft;
            }
            if (in == caret)
                newCaret = int(result.size()) + 1;
            result += c;
        }
    }
    if (caret >= 0)
        CaretPos = newCaret;
    else if (CaretPos > Text.size())
        CaretPos += int(result.size() - Text.size());
    return result;
}

QString RemoveDigitSeparators(const QString& Text, QChar Sep1, QChar Sep2)
{
    QString result;
    result.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        const bool digit = IsAsciiDigit(Text[i]);
        qsizetype j = i + 1;
        while (j < Text.size() && IsAsciiDigit(Text[j]) == digit)
            ++j;
        const bool loneSeparator =
            !digit && j - i == 1 && ((!Sep1.isNull() && Text[i] == Sep1) || (!Sep2.isNull() && Text[i] == Sep2));
        if (!loneSeparator)
            result += QStringView(Text).mid(i, j - i);
        i = j;
    }
    return result;
}

namespace {

bool BetweenDigits(const QString& text, qsizetype i)
{
    return i > 0 && i + 1 < text.size() && IsAsciiDigit(text[i - 1]) && IsAsciiDigit(text[i + 1]);
}

// Each character of text for which isSeparator holds and which stands between two
// digits becomes replacement (QChar(0): removed); the neighbours are those of text.
template <class Pred>
QString ReplaceBetweenDigits(const QString& text, Pred isSeparator, QChar replacement)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isSeparator(text[i]) || !BetweenDigits(text, i))
            result += text[i];
        else if (!replacement.isNull())
            result += replacement;
    }
    return result;
}

template <class Pred>
bool OnlyDigitsAnd(const QString& text, Pred isSeparator)
{
    for (QChar c : text)
        if (!IsAsciiDigit(c) && !isSeparator(c))
            return false;
    return true;
}

} // namespace

QString ReplaceDateSeparator(const QString& Text, QChar OldSep, QChar NewSep)
{
    const auto isSep = [OldSep](QChar c) { return c == OldSep; };
    if (!OnlyDigitsAnd(Text, isSep))
        return Text;
    return ReplaceBetweenDigits(Text, isSep, NewSep);
}

QString RemoveCharBetweenDigits(const QString& Text, QChar Ch)
{
    return ReplaceBetweenDigits(
        Text, [Ch](QChar c) { return c == Ch; }, QChar());
}

QString ReplaceSeparatorsBetweenDigits(const QString& Text, const TCharSet& Set, QChar Ch)
{
    const auto isSep = [&Set](QChar c) { return Set.Contains(c); };
    if (!OnlyDigitsAnd(Text, isSep))
        return Text;
    return ReplaceBetweenDigits(Text, isSep, Ch);
}

int LastDigit(int64_t N)
{
    return int(N % 10);
}

// ---------------------------------------------------------------------------
// Rounding to a power of ten

namespace {

enum class RoundMode { Nearest, Trunc, Up };

constexpr Extended kRoundUpTolerance = 1e-9L;

Extended PowerOfTen(int n)
{
    // Exact up to 10^27 in extended precision.
    Extended p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Rounds a value already divided by the unit to a whole number.
Extended RoundUnits(Extended units, RoundMode mode)
{
    const Extended whole = std::trunc(units);
    const Extended fraction = std::fabs(units - whole);
    const Extended sign = units < 0 ? -1 : 1;
    switch (mode) {
    case RoundMode::Nearest:
        return fraction >= 0.5L ? whole + sign : whole;
    case RoundMode::Up:
        return fraction >= kRoundUpTolerance ? whole + sign : whole;
    case RoundMode::Trunc:
        break;
    }
    return whole;
}

Extended RoundFloatTo(Extended value, int8_t exponent, RoundMode mode)
{
    // Dividing by 0.01 would go through an inexact unit; multiplying by 100 is exact
    // for the values whose halves matter (2.125 * 100 = 212.5).
    if (exponent < 0) {
        const Extended factor = PowerOfTen(-exponent);
        return RoundUnits(value * factor, mode) / factor;
    }
    const Extended unit = PowerOfTen(exponent);
    return RoundUnits(value / unit, mode) * unit;
}

Currency RoundCurrencyTo(Currency value, int8_t exponent, RoundMode mode)
{
    // The unit counted in ten-thousandths. A unit at or below one ten-thousandth
    // leaves every amount as it is; above 10^38 the results no longer change.
    const int k = std::min(exponent + 4, 38);
    if (k <= 0)
        return value;
    __int128 unit = 1;
    for (int i = 0; i < k; ++i)
        unit *= 10;
    const __int128 raw = value.Raw();
    __int128 units = raw / unit;
    const __int128 rest = raw % unit;
    const __int128 magnitude = rest < 0 ? -rest : rest;
    const int sign = raw < 0 ? -1 : 1;
    switch (mode) {
    case RoundMode::Nearest:
        if (2 * magnitude >= unit)
            units += sign;
        break;
    case RoundMode::Up:
        // The remainder counts from 1e-9 of a unit: rest / unit >= 1e-9.
        if (magnitude != 0 && magnitude * 1000000000 >= unit)
            units += sign;
        break;
    case RoundMode::Trunc:
        break;
    }
    const __int128 result = units * unit;
    if (result > INT64_MAX || result < INT64_MIN)
        throw platform::EMathError(QStringLiteral("Invalid floating point operation"));
    return Currency::FromRaw(int64_t(result));
}

} // namespace

Extended RoundFloat(Extended Value, int8_t Exponent)
{
    return RoundFloatTo(Value, Exponent, RoundMode::Nearest);
}

Currency RoundCurrency(Currency Value, int8_t Exponent)
{
    return RoundCurrencyTo(Value, Exponent, RoundMode::Nearest);
}

Extended TruncFloat(Extended Value, int8_t Exponent)
{
    return RoundFloatTo(Value, Exponent, RoundMode::Trunc);
}

Currency TruncCurrency(Currency Value, int8_t Exponent)
{
    return RoundCurrencyTo(Value, Exponent, RoundMode::Trunc);
}

Extended RoundUpFloat(Extended Value, int8_t Exponent)
{
    return RoundFloatTo(Value, Exponent, RoundMode::Up);
}

Currency RoundUpCurrency(Currency Value, int8_t Exponent)
{
    return RoundCurrencyTo(Value, Exponent, RoundMode::Up);
}

int RoundingExponent(int MaxDecimals, Extended Unit)
{
    // Exponents are signed bytes; the bounds also end the loops for infinities.
    constexpr int kMaxExponent = 127;
    if (Unit == 0 || std::isnan(Unit))
        return -MaxDecimals;
    int n = 0;
    if (Unit >= 1) {
        while (Unit > 1 && n < kMaxExponent) {
            Unit /= 10;
            ++n;
        }
        return n;
    }
    // A unit such as 1e-6 is not exact in binary; its tenfold products may end a
    // hair below 1.
    while (Unit < 1 - 1e-9L && n < MaxDecimals && n < kMaxExponent) {
        Unit *= 10;
        ++n;
    }
    return -n;
}

// ---------------------------------------------------------------------------
// Page-range lists

namespace {

[[noreturn]] void TooManyNumbers(int maxCount)
{
    throw platform::EConvertError(QStringLiteral("Lista zawiera zbyt wiele numerów (dopuszczalne %1).").arg(maxCount));
}

} // namespace

std::vector<int32_t> ParseNumberRanges(const QString& Text, int MaxCount)
{
    const int maxCount = MaxCount > 0 ? MaxCount : DefaultMaxRangeNumbers;
    std::vector<int32_t> numbers;
    // 1.
    QString text = Text;
    text.remove(u' ');
    text.replace(QStringLiteral(".."), QStringLiteral("x"));
    // 2.-3.
    QString number;
    QChar before = u','; // the start counts as a ","
    auto endNumber = [&](QChar separator) {
        if (!number.isEmpty()) {
            // 4. A lone sign raises the conversion error here.
            const int32_t n = platform::StrToInt(number);
            if (before == u'x') {
                const int64_t from = numbers.empty() ? -1 : numbers.back();
                if (int64_t(numbers.size()) + std::abs(int64_t(n) - from) > maxCount)
                    TooManyNumbers(maxCount);
                const int step = n > from ? 1 : -1;
                for (int64_t i = from + step; (step > 0 ? i <= n : i >= n); i += step)
                    numbers.push_back(int32_t(i));
            } else {
                if (int64_t(numbers.size()) >= maxCount)
                    TooManyNumbers(maxCount);
                numbers.push_back(n);
            }
            number.clear();
        }
        before = separator;
    };
    for (QChar c : text) {
        if (c == u',' || c == u'x')
            endNumber(c);
        else if (IsAsciiDigit(c) || (number.isEmpty() && (c == u'+' || c == u'-')))
            number += c;
    }
    endNumber(u',');
    return numbers;
}

QString NumbersToRanges(const std::vector<int32_t>& Numbers)
{
    QString result;
    const size_t count = Numbers.size();
    size_t i = 0;
    while (i < count) {
        size_t end = i; // last index of a run with step 1 or -1 from i
        if (i + 1 < count) {
            const int64_t step = int64_t(Numbers[i + 1]) - Numbers[i];
            if (step == 1 || step == -1) {
                end = i + 1;
                while (end + 1 < count && int64_t(Numbers[end + 1]) - Numbers[end] == step)
                    ++end;
            }
        }
        if (!result.isEmpty())
            result += u',';
        if (end - i >= 2) {
            result += platform::IntToStr(Numbers[i]) + QStringLiteral("..") + platform::IntToStr(Numbers[end]);
            i = end + 1;
        } else {
            result += platform::IntToStr(Numbers[i]);
            ++i;
        }
    }
    return result;
}

} // namespace core
