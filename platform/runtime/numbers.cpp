/*
 * Turns integers, Extended values and scaled currency integers into text, reads text back into
 * numbers, and rounds floating-point values to integers. Float output runs in stages: ExactDecimal
 * or ExactCurrencyDecimal expands the value into decimal digits, RoundDecimal cuts them to the
 * wanted length, and the Put functions or ApplySection lay them out. Between the stages a
 * DecimalRec stands for 0.d1d2d3... times 10^exponent without trailing zeros. Reading a float
 * splits the text in ScanNumberText, then uses one exact multiplication or division where it can
 * and the C library otherwise. Integer text has its own overflow-checked parser.
 */
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers_p.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <type_traits>

namespace platform {

namespace detail {

namespace {

using u128 = unsigned __int128;

constexpr int kNoDecimalLimit = 9999;

// 5^k for k = 0..55, the powers that fit 128 bits.
constexpr int kPow5Count = 56;
constexpr std::array<u128, kPow5Count> MakePow5()
{
    std::array<u128, kPow5Count> t{};
    u128 v = 1;
    for (int k = 0; k < kPow5Count; ++k) {
        t[k] = v;
        v *= 5;
    }
    return t;
}
constexpr std::array<u128, kPow5Count> kPow5 = MakePow5();

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Writes exactly nine digits of chunk (< 10^9) backwards, ending just before p.
char* WriteNineDigits(uint32_t chunk, char* p)
{
    // Four pairs from the low end leave one digit. Zeros are kept, so chunk 5 gives 000000005;
    // inner chunks of a longer number need all nine places.
    for (int i = 0; i < 4; ++i) {
        const uint32_t pair = chunk % 100;
        chunk /= 100;
        *--p = kDigitPairs[2 * pair + 1];
        *--p = kDigitPairs[2 * pair];
    }
    *--p = static_cast<char>('0' + chunk);
    return p;
}

// Writes the decimal digits of v (> 0) backwards, ending just before `end`.
// Chunks of nine digits; the division of a 128-bit value goes by 32-bit words in
// 64-bit steps (a 128-bit division would be a library call).
char* WriteDigitsBackwards(u128 v, char* end)
{
    char* p = end;
    // Each pass splits off the lowest nine digits. rem stays below 10^9 < 2^30, so cur fits 62
    // bits and each partial quotient fits 32. The quotient cannot become zero here, so no zeros
    // get in front of the number.
    while (v > std::numeric_limits<uint64_t>::max()) {
        u128 quotient = 0;
        uint64_t rem = 0;
        for (int shift = 96; shift >= 0; shift -= 32) {
            const uint64_t cur = (rem << 32) | static_cast<uint32_t>(v >> shift);
            quotient |= static_cast<u128>(cur / 1000000000u) << shift;
            rem = cur % 1000000000u;
        }
        p = WriteNineDigits(static_cast<uint32_t>(rem), p);
        v = quotient;
    }
    uint64_t w = static_cast<uint64_t>(v);
    while (w >= 1000000000u) {
        p = WriteNineDigits(static_cast<uint32_t>(w % 1000000000u), p);
        w /= 1000000000u;
    }
    uint32_t top = static_cast<uint32_t>(w);
    do {
        *--p = static_cast<char>('0' + top % 10);
        top /= 10;
    } while (top != 0);
    return p;
}

// Fills rec from the leading digits of an integer M with `total` digits, of
// which `available` (>= min(total, MaxDigits)) are at `first`; the value is
// M / 10^pointShift.
void TakeLeadingDigits(const char* first, int available, int total, int pointShift, DecimalRec& rec)
{
    // Places the point in front of the first digit. M = 12345 with total 5 and pointShift 4 is
    // 1.2345, so the exponent is 1 and the record reads 0.12345 * 10^1.
    rec.exponent = total - pointShift;
    int n = std::min({available, total, DecimalRec::MaxDigits});
    while (n > 0 && first[n - 1] == '0')
        --n;
    std::copy(first, first + n, rec.digits);
    rec.count = n;
}

// m * 2^e for integers beyond 128 bits (up to 2^16384): all decimal digits through
// a plain multi-limb integer. Rare; only numbers above 3.4E38 come here.
void ExactFromBigInteger(uint64_t m, int e, DecimalRec& rec)
{
    static constexpr int MaxLimbs = 520;
    std::array<uint32_t, MaxLimbs> limbs;
    const int whole = e / 32;
    const int bits = e % 32;
    for (int i = 0; i < whole; ++i)
        limbs[i] = 0;
    const u128 t = static_cast<u128>(m) << bits;
    limbs[whole] = static_cast<uint32_t>(t);
    limbs[whole + 1] = static_cast<uint32_t>(t >> 32);
    limbs[whole + 2] = static_cast<uint32_t>(t >> 64);
    int n = whole + 3;
    while (n > 0 && limbs[n - 1] == 0)
        --n;

    // Base 10^9 chunks, least significant first.
    static constexpr int MaxChunks = 560;
    std::array<uint32_t, MaxChunks> chunks;
    int chunkCount = 0;
    while (n > 0) {
        uint64_t rem = 0;
        for (int i = n - 1; i >= 0; --i) {
            const uint64_t cur = (rem << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        while (n > 0 && limbs[n - 1] == 0)
            --n;
        chunks[chunkCount++] = static_cast<uint32_t>(rem);
    }

    char buf[48];
    char topDigits[10];
    char* topEnd = topDigits + sizeof topDigits;
    char* top = WriteDigitsBackwards(chunks[chunkCount - 1], topEnd);
    int len = static_cast<int>(topEnd - top);
    std::copy(top, topEnd, buf);
    // Worked out from the chunk count, because the loop below stops once it has more digits than a
    // DecimalRec holds, and the exponent must still count the digits not written.
    const int total = len + 9 * (chunkCount - 1);
    for (int c = chunkCount - 2; c >= 0 && len <= DecimalRec::MaxDigits; --c) {
        uint32_t v = chunks[c];
        for (int i = 8; i >= 0; --i) {
            buf[len + i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        len += 9;
    }
    TakeLeadingDigits(buf, len, total, 0, rec);
}

// floor(m * 5^s * 2^shift), known to be below 2^100.
u128 ScaledFloor(uint64_t m, int s, int shift)
{
    u128 product = 0;
    if (s <= 27) // 5^27 < 2^64: one multiplication
        product = static_cast<u128>(m) * static_cast<uint64_t>(kPow5[s]);
    // For s from 28 to 55 the 128-bit product may not fit. An overflow drops through to the limb
    // version, which starts again from m and ignores the spoiled product.
    if (s <= 27 || (s < kPow5Count && !__builtin_mul_overflow(static_cast<u128>(m), kPow5[s], &product))) {
        if (shift >= 0)
            return product << shift;
        return -shift >= 128 ? 0 : product >> -shift;
    }
    // m * 5^s in limbs (5^4975 for the smallest subnormal number), then the 128
    // bits from bit -shift on.
    static constexpr int MaxLimbs = 400;
    std::array<uint32_t, MaxLimbs> limbs;
    limbs[0] = static_cast<uint32_t>(m);
    limbs[1] = static_cast<uint32_t>(m >> 32);
    int n = 2;
    auto multiply = [&](uint32_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t t = static_cast<uint64_t>(limbs[i]) * factor + carry;
            limbs[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limbs[n++] = static_cast<uint32_t>(carry);
    };
    // 5^13 is the largest power of five below 2^32, hence the steps of 13: s = 60 takes four of
    // them and a last multiplication by 5^8.
    for (; s >= 13; s -= 13)
        multiply(1220703125u); // 5^13
    if (s > 0)
        multiply(static_cast<uint32_t>(kPow5[s]));

    const int r = -shift; // a product above 2^128 is only ever shifted right
    // Drops r bits: first whole limbs, then single bits. For r = 70, word is 2 and bit is 6, and
    // the top bits of the result then come from a fifth limb.
    const int word = r / 32;
    const int bit = r % 32;
    auto limb = [&](int i) -> u128 { return i < n ? limbs[i] : 0; };
    u128 low = 0;
    for (int i = 0; i < 4; ++i)
        low |= limb(word + i) << (32 * i);
    u128 result = low >> bit;
    if (bit != 0)
        result |= limb(word + 4) << (128 - bit);
    return result;
}

} // namespace

// Gives the leading decimal digits of value, cut and not rounded, so that RoundDecimal rounds only
// once. Zero keeps its sign and has no digits; NaN returns before the sign is read.
DecimalRec ExactDecimal(Extended value)
{
    DecimalRec rec;
    if (std::isnan(value)) {
        rec.kind = DecimalRec::NotANumber;
        return rec;
    }
    rec.negative = std::signbit(value);
    if (std::isinf(value)) {
        rec.kind = DecimalRec::Infinite;
        return rec;
    }
    if (value == 0)
        return rec;

    // |value| = m * 2^e exactly, m odd; read from the x87 layout (64-bit
    // mantissa with explicit integer bit, 15-bit biased exponent).
    uint64_t m = 0;
    uint16_t signExponent = 0;
    std::memcpy(&m, &value, sizeof m);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof m, sizeof signExponent);
    const int biased = signExponent & 0x7FFF;
    // Subnormal numbers have a biased exponent of 0 but the scale of 1. Taking off 63 more lets
    // the mantissa be read as a whole number.
    int e = (biased == 0 ? 1 : biased) - 16383 - 63;
    // value = f * 2^binaryExponent with f in [0.5, 1)
    const int binaryExponent = e + std::bit_width(m);
    // With the trailing zeros moved into e, e >= 0 holds exactly for whole numbers, and a small m
    // keeps more values on the 128-bit paths. 0.5 arrives as 2^63 * 2^-64 and becomes 1 * 2^-1.
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;

    char buf[48];
    char* const end = buf + sizeof buf;
    if (e >= 0) {
        // A whole number: all its digits.
        if (std::bit_width(m) + e > 128) {
            ExactFromBigInteger(m, e, rec);
            return rec;
        }
        const char* first = WriteDigitsBackwards(static_cast<u128>(m) << e, end);
        const int total = static_cast<int>(end - first);
        TakeLeadingDigits(first, total, total, 0, rec);
        return rec;
    }

    // A fraction (below 2^64): the leading digits are floor(value * 10^s) for an s
    // that leaves 21 to 25 whole digits, i.e. floor(m * 5^s * 2^(e + s)). Digits
    // past those never matter: no format rounds beyond the 19th.
    const int estimate = ((binaryExponent - 1) * 78913) >> 18; // ~floor(log10 value)
    const int s = 22 - estimate;
    const char* first = WriteDigitsBackwards(ScaledFloor(m, s, e + s), end);
    const int total = static_cast<int>(end - first);
    TakeLeadingDigits(first, total, total, s, rec);
    return rec;
}

DecimalRec ExactCurrencyDecimal(int64_t currencyRaw)
{
    DecimalRec rec;
    rec.negative = currencyRaw < 0;
    if (currencyRaw == 0)
        return rec;
    // Negated in unsigned arithmetic, because the lowest int64_t has no positive counterpart and
    // negating it directly would overflow.
    const uint64_t magnitude =
        rec.negative ? 0 - static_cast<uint64_t>(currencyRaw) : static_cast<uint64_t>(currencyRaw);
    char buf[24];
    char* const end = buf + sizeof buf;
    const char* first = WriteDigitsBackwards(magnitude, end);
    const int total = static_cast<int>(end - first);
    TakeLeadingDigits(first, total, total, 4, rec);
    return rec;
}

// Rounds the magnitude, halves away from zero, to at most precision digits and at most decimals
// places after the point, whichever cuts earlier. A result of zero keeps the sign.
DecimalRec RoundDecimal(const DecimalRec& exact, int precision, int decimals)
{
    DecimalRec r;
    r.kind = exact.kind;
    r.negative = exact.negative;
    if (exact.kind != DecimalRec::Finite || exact.count == 0)
        return r;

    int cut = precision;
    // exponent counts the digits before the point, so the sum is the index of the first digit to
    // drop. 12.345 with two decimals has exponent 2 and cut 4, and the 5 found there rounds it to
    // 12.35.
    if (decimals < kNoDecimalLimit)
        cut = std::min(cut, exact.exponent + decimals);
    // The value is under a tenth of the last place wanted, as 0.04 is with no decimals. cut = 0
    // must still go on, because 0.5 with no decimals becomes 1.
    if (cut < 0)
        return r; // rounds to zero
    if (cut >= exact.count) {
        r = exact;
        return r;
    }

    r.exponent = exact.exponent;
    std::copy(exact.digits, exact.digits + cut, r.digits);
    int n = cut;
    if (exact.digits[cut] >= '5') {
        int i = cut - 1;
        while (i >= 0 && r.digits[i] == '9')
            --i;
        // The kept digits were all 9, or none was kept. The carry becomes a single 1 one place
        // higher: 9.99 with one decimal keeps 99 and turns into the digit 1 with exponent 2.
        if (i < 0) {
            r.digits[0] = '1';
            n = 1;
            ++r.exponent;
        } else {
            ++r.digits[i];
            n = i + 1;
        }
    }
    while (n > 0 && r.digits[n - 1] == '0')
        --n;
    r.count = n;
    if (n == 0)
        r.exponent = 0;
    return r;
}

namespace {

// Output of the formatters: short texts built in a buffer on the stack.
class TextBuilder
{
public:
    explicit TextBuilder(TFloatText& buf) : buf_(buf) { buf_.clear(); }
    void Put(char c) { buf_.append(static_cast<char16_t>(c)); }
    void Put(QChar c) { buf_.append(c.unicode()); }
    // Separators given as NUL are not written.
    void PutSeparator(QChar c)
    {
        if (!c.isNull())
            buf_.append(c.unicode());
    }
    void Put(const char* ascii)
    {
        while (*ascii)
            Put(*ascii++);
    }
    void Put(QStringView text) { buf_.append(text.utf16(), text.size()); }
    void PutNumber(int value, int minDigits)
    {
        char tmp[16];
        auto res = std::to_chars(tmp, tmp + sizeof tmp, value);
        for (int pad = minDigits - static_cast<int>(res.ptr - tmp); pad > 0; --pad)
            Put('0');
        for (const char* p = tmp; p != res.ptr; ++p)
            Put(*p);
    }

private:
    TFloatText& buf_;
};

// Positions outside the stored digits read as 0 on both sides. That covers trailing zeros cut from
// the record and the zeros between the point and a small fraction's first digit.
char DigitAt(const DecimalRec& r, int index)
{
    return index >= 0 && index < r.count ? r.digits[index] : '0';
}

// "E", the exponent's sign ("+" only outside the general format) and its digits.
void PutExponent(TextBuilder& out, const DecimalRec& r, bool general, int minDigits)
{
    out.Put('E');
    int exponent = 0;
    if (r.count > 0)
        exponent = r.exponent - 1;
    if (exponent < 0) {
        out.Put('-');
        exponent = -exponent;
    } else if (!general) {
        out.Put('+');
    }
    out.PutNumber(exponent, minDigits);
}

void PutGeneral(TextBuilder& out, const DecimalRec& r, int precision, int minExponentDigits, const TFormatSettings& fs)
{
    if (r.negative)
        out.Put('-');
    int integerDigits = r.exponent;
    const bool scientific = integerDigits > precision || integerDigits < -3;
    if (scientific)
        integerDigits = 1;
    int next = 0;
    if (integerDigits > 0) {
        for (; next < integerDigits; ++next)
            out.Put(DigitAt(r, next));
    } else {
        out.Put('0');
    }
    if (next < r.count) {
        out.PutSeparator(fs.DecimalSeparator);
        for (int z = integerDigits; z < 0; ++z)
            out.Put('0');
        for (; next < r.count; ++next)
            out.Put(r.digits[next]);
    }
    if (scientific)
        PutExponent(out, r, true, minExponentDigits);
}

// The integer part (grouped when asked) and `decimals` digits after the separator.
void PutFixedDigits(TextBuilder& out, const DecimalRec& r, int decimals, bool grouped, const TFormatSettings& fs)
{
    const int e = r.exponent;
    if (e > 0) {
        for (int i = 0; i < e; ++i) {
            out.Put(DigitAt(r, i));
            const int left = e - 1 - i;
            if (grouped && left > 0 && left % 3 == 0)
                out.PutSeparator(fs.ThousandSeparator);
        }
    } else {
        out.Put('0');
    }
    if (decimals > 0) {
        out.PutSeparator(fs.DecimalSeparator);
        for (int q = 0; q < decimals; ++q)
            out.Put(DigitAt(r, e + q));
    }
}

void PutCurrency(TextBuilder& out, const DecimalRec& r, int decimals, const TFormatSettings& fs)
{
    // "$" the currency text, "*" the number, "@" filler.
    static const char* const positive[4] = {"$*@@@", "*$@@@", "$ *@@", "* $@@"};
    static const char* const negative[16] = {"($*)@", "-$*@@", "$-*@@", "$*-@@", "(*$)@", "-*$@@", "*-$@@", "*$-@@",
                                             "-* $@", "-$ *@", "* $-@", "$ *-@", "$ -*@", "* -$@", "($ *)", "(* $)"};
    const char* layout =
        r.negative ? negative[std::clamp(fs.NegCurrFormat, 0, 15)] : positive[std::clamp(fs.CurrencyFormat, 0, 3)];
    for (const char* p = layout; *p; ++p) {
        switch (*p) {
        case '$':
            out.Put(QStringView(fs.CurrencyString));
            break;
        case '*':
            PutFixedDigits(out, r, decimals, true, fs);
            break;
        case '@':
            break;
        default:
            out.Put(*p);
            break;
        }
    }
}

} // namespace

QString FormatDecimal(const DecimalRec& exact, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs)
{
    TFloatText text;
    FormatDecimal(exact, format, precision, digits, fs, text);
    return QString(reinterpret_cast<const QChar*>(text.constData()), text.size());
}

// For ffGeneral and ffExponent, digits is the least number of exponent digits and precision alone
// sets the rounding; for the other formats digits is the number of decimals.
void FormatDecimal(const DecimalRec& exact, TFloatFormat format, int precision, int digits, const TFormatSettings& fs,
                   TFloatText& text)
{
    digits = std::clamp(digits, 0, 18);
    const bool unlimited = format == TFloatFormat::ffGeneral || format == TFloatFormat::ffExponent;
    const DecimalRec r = RoundDecimal(exact, precision, unlimited ? kNoDecimalLimit : digits);

    TextBuilder out(text);
    if (r.kind != DecimalRec::Finite) {
        if (r.kind == DecimalRec::Infinite) {
            if (r.negative)
                out.Put('-');
            out.Put("INF");
        } else {
            out.Put("NAN");
        }
        return;
    }
    // With more integer digits than precision, a fixed layout would fill the unknown low places
    // with zeros. 1234567 with precision 6 and digits 0 gives 1.23457E6 instead. The test follows
    // the rounding, since a carry can add a digit.
    if (format != TFloatFormat::ffExponent && r.exponent > precision)
        format = TFloatFormat::ffGeneral;

    const int minExponentDigits = digits > 4 ? 0 : digits;
    switch (format) {
    case TFloatFormat::ffGeneral:
        PutGeneral(out, r, precision, minExponentDigits, fs);
        break;
    case TFloatFormat::ffExponent:
        if (r.negative)
            out.Put('-');
        out.Put(DigitAt(r, 0));
        out.PutSeparator(fs.DecimalSeparator);
        for (int i = 1; i < precision; ++i)
            out.Put(DigitAt(r, i));
        PutExponent(out, r, false, minExponentDigits);
        break;
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
        if (r.negative)
            out.Put('-');
        PutFixedDigits(out, r, digits, format == TFloatFormat::ffNumber, fs);
        break;
    case TFloatFormat::ffCurrency:
        PutCurrency(out, r, digits, fs);
        break;
    }
}

// Accepts spaces, a sign, digits, the separator with more digits, an exponent and spaces, in that
// order. With a point as separator, "5." and ".5" pass, but a lone "." and "1E" fail. parts is
// reset, and may be partly filled, even when the result is false.
bool ScanNumberText(QStringView text, QChar decimalSeparator, NumberText& parts)
{
    auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    parts = NumberText();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        parts.negative = text[i] == u'-';
        ++i;
    }
    qsizetype start = i;
    while (i < n && isDigit(text[i]))
        ++i;
    parts.integerDigits = text.sliced(start, i - start);
    if (i < n && !decimalSeparator.isNull() && text[i] == decimalSeparator) {
        start = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        parts.fractionDigits = text.sliced(start, i - start);
    }
    if (parts.integerDigits.isEmpty() && parts.fractionDigits.isEmpty())
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        start = i;
        int exponent = 0;
        while (i < n && isDigit(text[i])) {
            // Capped at each step, so a long run of digits cannot overflow; the largest
            // intermediate value is 10000009.
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 1000000);
            ++i;
        }
        if (i == start)
            return false;
        parts.exponent = negativeExponent ? -exponent : exponent;
    }
    while (i < n && text[i] == u' ')
        ++i;
    return i == n;
}

} // namespace detail

// ---------------------------------------------------------------------------
// Rounding

namespace {

constexpr Extended kTwo63 = 9223372036854775808.0L;

[[noreturn]] void RaiseInvalidOp()
{
    throw EMathError(QStringLiteral("Invalid floating point operation"));
}

int64_t ToInt64Checked(Extended whole)
{
    // A negated range test, because comparisons with NaN are false and NaN must raise too. The
    // lower bound is included and the upper is not: -2^63 fits int64_t, 2^63 does not. Outside
    // this range the cast would be undefined.
    if (!(whole >= -kTwo63 && whole < kTwo63))
        RaiseInvalidOp();
    return static_cast<int64_t>(whole);
}

} // namespace

int64_t Round(Extended value)
{
    // rint rounds as nearbyint does in the default mode (halves to even) and is a
    // single instruction; nearbyint saves and restores the whole floating-point
    // environment to keep the inexact flag, which nothing here reads.
    return ToInt64Checked(std::rint(value));
}

int64_t Trunc(Extended value)
{
    return ToInt64Checked(std::trunc(value));
}

Extended Frac(Extended value)
{
    return value - std::trunc(value);
}

Extended Int(Extended value)
{
    return std::trunc(value);
}

// The product is taken in 64 bits, so only the quotient can overflow. -1 reports a zero c or an
// overflow, and cannot be told from a true quotient of -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Works on magnitudes so that the added d / 2 rounds both signs alike: 5 * 3 / 2 gives (15 +
    // 1) / 2 = 8, and -5 * 3 / 2 gives -8.
    const uint64_t p = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t d = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t q = (p + d / 2) / d; // halves away from zero
    if (q > (negative ? 2147483648ULL : 2147483647ULL))
        return -1;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

// ---------------------------------------------------------------------------
// Integer text

namespace {

// Reads leading spaces, a sign and decimal digits, or hexadecimal ones after $, x or 0x. Trailing
// spaces and empty input fail, and value is written only on success.
template <typename S>
bool TryParseInteger(QStringView text, S& value)
{
    using U = std::make_unsigned_t<S>;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'$' || c == u'x' || c == u'X') {
            hex = true;
            ++i;
        } else if (c == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            hex = true;
            i += 2;
        }
    }
    if (i == n)
        return false;

    U acc = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigitValue(text[i].unicode());
            // The top four bits must be free before the shift. Hexadecimal may use the full
            // unsigned width, so for int32_t $FFFFFFFF passes and becomes -1, while a ninth
            // significant digit fails.
            if (d < 0 || acc > (std::numeric_limits<U>::max() >> 4))
                return false;
            acc = static_cast<U>((acc << 4) | static_cast<U>(d));
        }
    } else {
        const U limit = negative ? static_cast<U>(std::numeric_limits<S>::max()) + 1
                                 : static_cast<U>(std::numeric_limits<S>::max());
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            const U d = c - u'0';
            // Tests acc * 10 + d > limit without computing it. With limit 2147483647 and acc
            // 214748364, a 7 passes, but an 8 gives (limit - 8) / 10 = 214748363 and fails.
            if (acc > (limit - d) / 10)
                return false;
            acc = acc * 10 + d;
        }
    }
    // Negated in unsigned arithmetic, so the lowest value comes out without signed overflow. The
    // minus applies to hexadecimal as well: -$1 is -1.
    value = static_cast<S>(negative ? static_cast<U>(0 - acc) : acc);
    return true;
}

[[noreturn]] void RaiseInvalidInteger(QStringView text)
{
    throw EConvertError(u'\'' + text.toString() + QStringLiteral("' is not a valid integer value"));
}

[[noreturn]] void RaiseInvalidFloat(QStringView text)
{
    throw EConvertError(u'\'' + text.toString() + QStringLiteral("' is not a valid floating point value"));
}

// digits is a least width, not a limit: 255 with digits 4 gives 00FF, and longer numbers are
// written in full at the right end of the zero-filled string.
template <typename U>
QString Hex(U value, int digits)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    const int len = static_cast<int>(res.ptr - buf);
    const int width = std::max(digits, len);
    QString s(width, u'0');
    QChar* out = s.data() + (width - len);
    for (int i = 0; i < len; ++i) {
        const char c = buf[i];
        out[i] = QLatin1Char(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return s;
}

} // namespace

bool TryStrToInt(QStringView text, int32_t& value)
{
    return TryParseInteger(text, value);
}

bool TryStrToInt64(QStringView text, int64_t& value)
{
    return TryParseInteger(text, value);
}

int32_t StrToInt(QStringView text)
{
    int32_t v = 0;
    if (!TryParseInteger(text, v))
        RaiseInvalidInteger(text);
    return v;
}

int64_t StrToInt64(QStringView text)
{
    int64_t v = 0;
    if (!TryParseInteger(text, v))
        RaiseInvalidInteger(text);
    return v;
}

int32_t StrToIntDef(QStringView text, int32_t defaultValue)
{
    int32_t v = 0;
    return TryParseInteger(text, v) ? v : defaultValue;
}

int64_t StrToInt64Def(QStringView text, int64_t defaultValue)
{
    int64_t v = 0;
    return TryParseInteger(text, v) ? v : defaultValue;
}

QString IntToStr(int64_t value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

QString UIntToStr(uint64_t value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Goes through the unsigned type of the same width, so a negative value shows its two's complement
// form: -1 gives FFFFFFFF here and sixteen F in the 64-bit overload.
QString IntToHex(int32_t value, int digits)
{
    return Hex(static_cast<uint32_t>(value), digits);
}
QString IntToHex(int64_t value, int digits)
{
    return Hex(static_cast<uint64_t>(value), digits);
}
QString IntToHex(uint32_t value, int digits)
{
    return Hex(value, digits);
}
QString IntToHex(uint64_t value, int digits)
{
    return Hex(value, digits);
}
QString IntToHex(long long value, int digits)
{
    return Hex(static_cast<unsigned long long>(value), digits);
}
QString IntToHex(unsigned long long value, int digits)
{
    return Hex(value, digits);
}

// ---------------------------------------------------------------------------
// Float text

QString FloatToStr(Extended value, const TFormatSettings& fs)
{
    // Fifteen digits hide the binary error of a double: 0.1 is stored as 0.1000000000000000055...
    // and still prints as 0.1.
    return detail::FormatDecimal(detail::ExactDecimal(value), TFloatFormat::ffGeneral, 15, 0, fs);
}

QString FloatToStr(Extended value)
{
    return FloatToStr(value, SystemFormatSettings());
}

QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    // The upper limit keeps RoundDecimal within the 19 leading digits that ExactDecimal is built
    // for; the lower one gives the exponent format a digit after the separator.
    return detail::FormatDecimal(detail::ExactDecimal(value), format, std::clamp(precision, 2, 18), digits, fs);
}

void FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs,
                 TFloatText& out)
{
    detail::FormatDecimal(detail::ExactDecimal(value), format, std::clamp(precision, 2, 18), digits, fs, out);
}

QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, SystemFormatSettings());
}

namespace {

using detail::DecimalRec;

// One section of a FormatFloat pattern, as the runtime scans it.
struct PatternSection
{
    QStringView text;
    int digitCount = 0; // "0" and "#" placeholders (not those of the exponent)
    int decimalIndex = -1; // placeholders before the first "."
    int firstZero = 32767; // index of the first "0" placeholder
    int afterLastZero = 0; // index just after the last "0" placeholder
    bool thousands = false;
    bool scientific = false;
};

bool IsQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Index just past the quoted run that starts at `i`.
qsizetype SkipQuoted(QStringView s, qsizetype i)
{
    const QChar quote = s[i];
    ++i;
    while (i < s.size() && s[i] != quote)
        ++i;
    return i < s.size() ? i + 1 : i;
}

bool IsExponentAt(QStringView s, qsizetype i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// First pass over a section: ApplySection must know the number of integer places before it writes.
// #,##0.00 gives digitCount 6, decimalIndex 4, firstZero 3 and afterLastZero 6. Both passes must
// step over quotes and exponents alike, or their placeholder numbers would differ.
PatternSection ScanSection(QStringView text)
{
    PatternSection p;
    p.text = text;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'#') {
            ++p.digitCount;
        } else if (c == u'0') {
            p.firstZero = std::min(p.firstZero, p.digitCount);
            ++p.digitCount;
            p.afterLastZero = p.digitCount;
        } else if (c == u'.') {
            if (p.decimalIndex < 0)
                p.decimalIndex = p.digitCount;
        } else if (c == u',') {
            p.thousands = true;
        } else if (IsQuote(c)) {
            i = SkipQuoted(text, i);
            continue;
        } else if (IsExponentAt(text, i)) {
            p.scientific = true;
            i += 2;
            while (i < text.size() && text[i] == u'0')
                ++i;
            continue;
        }
        ++i;
    }
    if (p.decimalIndex < 0)
        p.decimalIndex = p.digitCount;
    return p;
}

// Second pass: writes the literal text and the digits. Places are numbered leftwards from the
// point, so place k holds DigitAt(r, e - k). 1234.5 with #,##0.00 has e = 4: places 4 to 1 give
// 1,234, the first fraction placeholder gives .5 and the last one adds a 0, making 1,234.50.
QString ApplySection(const PatternSection& p, const DecimalRec& r, bool writeMinus, const TFormatSettings& fs)
{
    TFloatText text;
    detail::TextBuilder out(text);
    if (writeMinus)
        out.Put('-');

    const int e = r.exponent;
    const int integerPlaces = p.decimalIndex;
    bool extraWritten = false;
    bool decimalSeen = false;
    bool separatorPending = false; // written before the first fraction digit only
    auto group = [&](int place) {
        // The units are place 1, so a separator follows places 4, 7 and 10. It comes only after a
        // written digit: 5 with 0,000 gives 0,005, and with #,### just 5.
        if (p.thousands && place > 1 && (place - 1) % 3 == 0)
            out.PutSeparator(fs.ThousandSeparator);
    };
    // Integer digits of the value beyond the pattern's integer placeholders.
    auto writeExtraDigits = [&]() {
        // The value may have more integer digits than the pattern has places, and they must not be
        // lost: 123 with pattern 0 writes 1 and 2 here, then 3 at the placeholder. Scientific form
        // needs none of this, as its exponent takes up the difference.
        if (extraWritten || p.scientific)
            return;
        extraWritten = true;
        for (int place = e; place > integerPlaces; --place) {
            out.Put(detail::DigitAt(r, e - place));
            group(place);
        }
    };
    auto writeFractionDigit = [&](char digit) {
        // Holding the separator back until a digit comes lets 5 with 0.## give 5, without a bare
        // point at the end.
        if (separatorPending) {
            out.PutSeparator(fs.DecimalSeparator);
            separatorPending = false;
        }
        out.Put(digit);
    };

    int placeholder = 0;
    const QStringView s = p.text;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == u'#' || c == u'0') {
            const int j = placeholder++;
            if (j < integerPlaces) {
                if (p.scientific) {
                    if (j < r.count)
                        out.Put(r.digits[j]);
                    else if (j >= p.firstZero)
                        out.Put('0');
                } else {
                    writeExtraDigits();
                    const int place = integerPlaces - j;
                    // A place above the value's size is written only from the first 0 placeholder
                    // on: 5 gives 05 with 00, but 5 with #0.
                    if (place <= e || j >= p.firstZero) {
                        out.Put(detail::DigitAt(r, e - place));
                        group(place);
                    }
                }
            } else {
                // The index is negative for the zeros after the point of a small fraction, and
                // DigitAt supplies them: 0.05 with 0.## has e = -1, so the two places read indexes
                // -1 and 0.
                const int index = p.scientific ? j : e + (j - integerPlaces);
                if (index < r.count)
                    writeFractionDigit(detail::DigitAt(r, index));
                else if (j < p.afterLastZero)
                    writeFractionDigit('0');
            }
            ++i;
        } else if (c == u'.') {
            if (!decimalSeen) {
                decimalSeen = true;
                // Needed for patterns such as .00, which have no integer placeholder to bring out
                // the digits: 12.5 must give 12.50.
                writeExtraDigits();
                separatorPending = true;
            }
            ++i;
        } else if (c == u',') {
            ++i;
        } else if (IsQuote(c)) {
            const qsizetype end = SkipQuoted(s, i);
            const bool closed = end > i + 1 && s[end - 1] == c; // an open quote runs to the end
            out.Put(s.sliced(i + 1, (closed ? end - 1 : end) - i - 1));
            i = end;
        } else if (IsExponentAt(s, i)) {
            out.Put(c);
            // integerPlaces digits stand before the point, so the exponent falls by that many.
            // 1234.5 with 0.00E+00 keeps 123 at exponent 4 and writes 1.23E+03.
            int exponent = r.count > 0 ? e - integerPlaces : 0;
            if (exponent < 0) {
                out.Put('-');
                exponent = -exponent;
            } else if (s[i + 1] == u'+') {
                out.Put('+');
            }
            i += 2;
            int zeros = 0;
            while (i < s.size() && s[i] == u'0') {
                ++zeros;
                ++i;
            }
            out.PutNumber(exponent, std::min(zeros, 4));
        } else {
            out.Put(c);
            ++i;
        }
    }
    return QString(reinterpret_cast<const QChar*>(text.constData()), text.size());
}

} // namespace

// A missing or empty negative or zero section falls back to the first. If that is empty too, or
// the value is NaN or infinite, the general form with 15 digits is used.
QString FormatFloat(QStringView pattern, Extended value, const TFormatSettings& fs)
{
    // Up to three sections: positive; negative; zero. A ";" inside quotes is text.
    std::array<QStringView, 3> sections;
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size() && count < 3;) {
        if (IsQuote(pattern[i])) {
            i = SkipQuoted(pattern, i);
        } else if (pattern[i] == u';') {
            sections[count++] = pattern.sliced(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    if (count < 3)
        sections[count++] = pattern.sliced(start);

    const DecimalRec exact = detail::ExactDecimal(value);
    auto general = [&]() { return detail::FormatDecimal(exact, TFloatFormat::ffGeneral, 15, 0, fs); };
    if (exact.kind != DecimalRec::Finite)
        return general();

    // A negative zero counts as negative, as its sign bit says.
    auto pick = [&](int wanted) { return wanted < count && !sections[wanted].isEmpty() ? wanted : 0; };
    int section = pick(exact.negative ? 1 : (exact.count == 0 ? 2 : 0));
    if (sections[section].isEmpty())
        return general();

    PatternSection p = ScanSection(sections[section]);
    const DecimalRec r = p.scientific
        ? detail::RoundDecimal(exact, std::clamp(p.digitCount, 1, 18), detail::kNoDecimalLimit)
        : detail::RoundDecimal(exact, 18, p.digitCount - p.decimalIndex);
    // The rounding above keeps at most 18 digits, so a longer integer part could end in zeros that
    // are not its true digits.
    if (!p.scientific && r.exponent > 18)
        return general();
    // A value may become zero only by rounding: 0.001 with 0.00;-0.00;none has no digits left and
    // takes the third section, whose placeholders must then be scanned.
    if (r.count == 0 && section != 2 && count > 2 && !sections[2].isEmpty()) {
        section = 2;
        p = ScanSection(sections[2]);
    }
    // Only the first section gets a minus added. A negative section brings its own sign or
    // brackets, so -5 gives (5) with 0;(0) and -5 with 0.
    return ApplySection(p, r, r.negative && section == 0, fs);
}

QString FormatFloat(QStringView pattern, Extended value)
{
    return FormatFloat(pattern, value, SystemFormatSettings());
}

namespace {

locale_t CLocale()
{
    // Made once on first use and kept from then on. Without it the conversions would follow the
    // process locale, which may want a comma where the built text has a point.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The number as plain C text ("-123.45e-6") for the C library's correctly
// rounded conversions.
// Short texts exactly: with both the digits and the power of ten exact in T, one
// multiplication or division rounds correctly (mantissas of 64 and 53 bits;
// 10^27 and 10^22 are the largest exact powers).
template <typename T>
bool TryConvertShortNumber(const detail::NumberText& parts, T& value)
{
    constexpr bool isDouble = std::is_same_v<T, double>;
    constexpr uint64_t maxDigits = isDouble ? (uint64_t(1) << 53) : UINT64_MAX;
    constexpr int maxPower = isDouble ? 22 : 27;

    uint64_t digits = 0;
    int significant = 0;
    for (const QStringView run : {parts.integerDigits, parts.fractionDigits}) {
        for (const QChar c : run) {
            const unsigned d = c.unicode() - u'0';
            // Leading zeros, also those after the point, do not use up the 19 digits: 0.001 has
            // one significant digit.
            if (significant == 0 && d == 0)
                continue;
            if (++significant > 19)
                return false;
            digits = digits * 10 + d;
        }
    }
    if (digits > maxDigits)
        return false;
    // Zero is settled before the power test, so 0E9999 is zero whatever its exponent. The sign is
    // kept as -0.
    if (digits == 0) {
        value = parts.negative ? -T(0) : T(0);
        return true;
    }
    // Moves the point to the end of the digits: 12.5 is 125 with power 0 - 1 = -1, so the result
    // is 125 / 10.
    const int power = parts.exponent - static_cast<int>(parts.fractionDigits.size());
    if (power > maxPower || power < -maxPower)
        return false;
    T pow10 = 1;
    for (int i = 0; i < (power < 0 ? -power : power); ++i)
        pow10 *= 10; // exact up to maxPower
    T result = static_cast<T>(digits);
    result = power < 0 ? result / pow10 : result * pow10;
    value = parts.negative ? -result : result;
    return true;
}

// Tries the short exact route first, then rebuilds the text for the C library. ScanNumberText lets
// only digits through, so the casts to char lose nothing. value changes only on success.
template <typename T>
bool ConvertNumberText(QStringView text, QChar decimalSeparator, T& value)
{
    detail::NumberText parts;
    if (!detail::ScanNumberText(text, decimalSeparator, parts))
        return false;
    if (TryConvertShortNumber(parts, value))
        return true;

    QVarLengthArray<char, 96> c;
    if (parts.negative)
        c.append('-');
    for (QChar d : parts.integerDigits)
        c.append(static_cast<char>(d.unicode()));
    if (parts.integerDigits.isEmpty())
        c.append('0');
    c.append('.');
    for (QChar d : parts.fractionDigits)
        c.append(static_cast<char>(d.unicode()));
    char exponent[16];
    exponent[0] = 'e';
    auto res = std::to_chars(exponent + 1, exponent + sizeof exponent, parts.exponent);
    c.append(exponent, res.ptr - exponent);
    c.append('\0');

    T result;
    if constexpr (std::is_same_v<T, double>)
        result = strtod_l(c.constData(), nullptr, CLocale());
    else
        result = strtold_l(c.constData(), nullptr, CLocale());
    // A number too small for the type is not an error: it becomes subnormal or zero and is
    // accepted.
    if (std::isinf(result))
        return false; // beyond the type's range
    value = result;
    return true;
}

} // namespace

bool TryStrToFloat(QStringView text, Extended& value, const TFormatSettings& fs)
{
    return ConvertNumberText(text, fs.DecimalSeparator, value);
}

bool TryStrToFloat(QStringView text, Extended& value)
{
    return TryStrToFloat(text, value, SystemFormatSettings());
}

// Converts straight to double. Going through Extended and narrowing would round twice and could
// miss the nearest double.
bool TryStrToFloat(QStringView text, double& value, const TFormatSettings& fs)
{
    return ConvertNumberText(text, fs.DecimalSeparator, value);
}

bool TryStrToFloat(QStringView text, double& value)
{
    return TryStrToFloat(text, value, SystemFormatSettings());
}

Extended StrToFloat(QStringView text, const TFormatSettings& fs)
{
    Extended v = 0;
    if (!TryStrToFloat(text, v, fs))
        RaiseInvalidFloat(text);
    return v;
}

Extended StrToFloat(QStringView text)
{
    return StrToFloat(text, SystemFormatSettings());
}

Extended StrToFloatDef(QStringView text, Extended defaultValue, const TFormatSettings& fs)
{
    Extended v = 0;
    return TryStrToFloat(text, v, fs) ? v : defaultValue;
}

Extended StrToFloatDef(QStringView text, Extended defaultValue)
{
    return StrToFloatDef(text, defaultValue, SystemFormatSettings());
}

} // namespace platform
