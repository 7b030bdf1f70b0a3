/*
 * Spells an amount in Polish words by way of its decimal text. The sign is set aside, the number
 * is written out in plain digits, and the whole and decimal parts are each cut into groups of
 * three digits and turned into words. Because the words come from digits and not from the
 * floating-point value, rounding happens in one place, the conversion to text.
 */
#include "calc/text/amountwords.h"

#include "interfaces/enginedocument.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

#include <QStringList>
#include <cmath>

namespace calc {

namespace {

const char16_t* const kUnits[20] = {
    u"zero",        u"jeden",      u"dwa",        u"trzy",         u"cztery",      u"pięć",           u"sześć",
    u"siedem",      u"osiem",      u"dziewięć",   u"dziesięć",     u"jedenaście",  u"dwanaście",      u"trzynaście",
    u"czternaście", u"piętnaście", u"szesnaście", u"siedemnaście", u"osiemnaście", u"dziewiętnaście",
};
// Index 2 to 9: twenty to ninety.
const char16_t* const kTens[10] = {
    nullptr,         nullptr,          u"dwadzieścia",    u"trzydzieści",   u"czterdzieści",
    u"pięćdziesiąt", u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt", u"dziewięćdziesiąt",
};
// Index 1 to 9: one hundred to nine hundred.
const char16_t* const kHundreds[10] = {
    nullptr,    u"sto",      u"dwieście",  u"trzysta",  u"czterysta",
    u"pięćset", u"sześćset", u"siedemset", u"osiemset", u"dziewięćset",
};
// Groups 2 to 5: singular, the form after 2 to 4, the form for many.
const char16_t* const kScale[4][3] = {
    {u"tysiąc", u"tysiące", u"tysięcy"},
    {u"milion", u"miliony", u"milionów"},
    {u"miliard", u"miliardy", u"miliardów"},
    {u"bilion", u"biliony", u"bilionów"},
};

int DigitAt(QStringView digits, qsizetype i)
{
    return digits.at(i).unicode() - u'0';
}

// The words of one group of one to three digits; group counts from 1 at the right.
void GroupWords(QStringView group, int groupNumber, QStringList& words)
{
    const int value = group.toInt();
    QStringView rest = group;
    if (rest.size() == 3) {
        if (DigitAt(rest, 0) != 0)
            words << QString::fromUtf16(kHundreds[DigitAt(rest, 0)]);
        rest = rest.mid(1);
    }
    if (rest.size() == 1) {
        // Only a leading group can have a single digit, and only here does "0" become "zero";
        // longer groups pass over their zeros.
        words << QString::fromUtf16(kUnits[DigitAt(rest, 0)]);
    } else if (rest != u"00") {
        const int twoDigits = DigitAt(rest, 0) * 10 + DigitAt(rest, 1);
        if (twoDigits >= 20) {
            words << QString::fromUtf16(kTens[DigitAt(rest, 0)]);
            if (DigitAt(rest, 1) != 0)
                words << QString::fromUtf16(kUnits[DigitAt(rest, 1)]);
        } else {
            words << QString::fromUtf16(kUnits[twoDigits]);
        }
    }

    // The rightmost group has no scale word, and kScale ends at the fifth group; groups beyond
    // that get their numerals alone.
    if (groupNumber < 2 || groupNumber > 5)
        return;
    // The form depends on the last two digits without their leading zero: d is the units digit, e
    // the tens digit or 0 when there is none.
    QStringView s = rest;
    while (s.size() > 1 && s.front() == u'0')
        s = s.mid(1);
    const int d = DigitAt(s, s.size() - 1);
    const int e = s.size() == 2 ? DigitAt(s, 0) : 0;
    // In millions, 1 gives "milion", 2 and 22 "miliony", 12 and 101 "milionów": 12 misses the
    // second form because e is 1, and 101 misses the singular because value is not 1. A group
    // "000" gets no word.
    const auto& forms = kScale[groupNumber - 2];
    if (groupNumber == 2 && value >= 10 && value <= 19)
        words << QString::fromUtf16(forms[2]);
    else if (s.size() == 1 && value == 1)
        words << QString::fromUtf16(forms[0]);
    else if ((d == 2 || d == 3 || d == 4) && (e > 1 || s.size() != 2))
        words << QString::fromUtf16(forms[1]);
    else if (!(d == 0 && value == 0))
        words << QString::fromUtf16(forms[2]);
}

// The words of a run of digits, cut into groups of three from the right.
QString NumberWords(QStringView digits)
{
    QStringList words;
    // "1234567" makes (7 + 2) / 3 = 3 groups. The first takes 7 - 6 - 0 = 1 digit, the others
    // three each: "1", "234", "567".
    const qsizetype groups = (digits.size() + 2) / 3;
    qsizetype start = 0;
    for (qsizetype g = groups; g >= 1; --g) {
        const qsizetype length = digits.size() - (g - 1) * 3 - start;
        GroupWords(digits.mid(start, length), int(g), words);
        start += length;
    }
    return words.join(u' ');
}

// The amount in plain decimal notation with dec decimals, "." as separator, at most
// 50 characters: digits beyond the 18 significant ones are written as zeros.
QString PlainDecimalText(platform::Extended amount, int dec)
{
    platform::TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar(0);
    QString text = platform::FloatToStrF(amount, platform::TFloatFormat::ffFixed, 18, dec, fs);
    const qsizetype e = text.indexOf(u'E');
    if (e >= 0) {
        // An amount of more than 18 whole digits: mantissa digits, then zeros.
        QString mantissa = text.left(e);
        // For "1.23E20" the mantissa becomes "123"; the number has 21 digits, so 18 zeros are
        // added.
        const int exponent = text.mid(e + 1).toInt();
        mantissa.remove(u'.');
        if (mantissa.size() < exponent + 1)
            mantissa += QString(exponent + 1 - mantissa.size(), u'0');
        text = mantissa;
        if (dec > 0)
            text += u'.' + QString(dec, u'0');
    }
    return text.left(50);
}

} // namespace

QString KwotaSlownie(platform::Extended kwota, uint8_t dec, const QString& symbolWaluty, const QString& symbolWalutyDec)
{
    // The sign is remembered here and put back as a word at the end, since the digit code below
    // expects no minus.
    const bool negative = kwota < 0;
    if (negative)
        kwota = -kwota;
    if (kwota == 0)
        kwota = 0; // a negative zero would be written with its sign
    // Written as a negated test so that a NaN, which fails every ordered comparison, gives the
    // empty text too, as infinity does.
    if (!(kwota < 1e100L))
        return QString();

    QString whole = symbolWaluty;
    QString decimal = symbolWalutyDec;
    // The default replaces both symbols, even a symbolWalutyDec that the caller passed.
    if (symbolWaluty.isEmpty() || platform::SameText(symbolWaluty, u"PLN")) {
        whole = QStringLiteral("zł");
        decimal = QStringLiteral("gr");
    }

    const int decimals = qMin<int>(dec, 18);
    const QString text = PlainDecimalText(kwota, decimals);
    const qsizetype point = text.indexOf(u'.');
    const QString wholeDigits = point < 0 ? text : text.left(point);

    QString result = NumberWords(wholeDigits);
    // A comma or point given as the currency is treated as punctuation and follows the numeral
    // without a space.
    if (whole == u"," || whole == u".")
        result += whole;
    else
        result += u' ' + whole;

    if (decimals > 0 && point >= 0) {
        // The decimals are read as a number of their own: 12.05 with two decimals gives "05", and
        // the result is "dwanaście zł  pięć gr".
        QString fraction = text.mid(point + 1);
        // "00" would produce no words at all, so a fraction of zeros is shortened to the single
        // digit that yields "zero".
        if (fraction.count(u'0') == fraction.size())
            fraction = QStringLiteral("0");
        result += u"  "_qs + NumberWords(fraction);
        if (!decimal.isEmpty())
            result += u' ' + decimal;
    }
    if (negative)
        result.prepend(QStringLiteral("minus "));
    return result;
}

// Delegates to KwotaSlownie, so both variants share the same wording rules.
interfaces::TShortString KwotaSlownieA(platform::Extended kwota, uint8_t dec,
                                       const interfaces::TShortString* symbolWaluty,
                                       const interfaces::TShortString* symbolWalutyDec)
{
    return interfaces::TextToShortString(KwotaSlownie(kwota, dec, interfaces::ShortStringToText(symbolWaluty),
                                                      interfaces::ShortStringToText(symbolWalutyDec)));
}

} // namespace calc
