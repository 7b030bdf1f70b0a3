/*
 * Reads typed dates by a d/m/y format and rewrites them from one such format to another. Where the
 * caller allows it, a text of bare digits is dealt out along the letters of the format; other text
 * is cut into groups that are matched by position with the format's parts. Text that does not fit
 * makes the reading return false, while the conversion hands it back unchanged. Nothing is kept
 * here between calls.
 */
#include "core/text/dateutils.h"

#include "core/text/intparse.h"
#include "core/text/textutils.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <vector>

namespace core {

using platform::IsAsciiDigit;

namespace {

// A run of a date text: digits or other characters.
struct TRWord
{
    // A view into the caller's text, valid only as long as that text lives unchanged.
    QStringView Text;
    bool IsDigit;
};

// Knows lower case only, so formats are lowered before they get here.
bool IsDateLetter(QChar c)
{
    return c == u'd' || c == u'm' || c == u'y';
}

int CountDateLetters(const QString& lowerFormat)
{
    int n = 0;
    for (QChar c : lowerFormat)
        n += IsDateLetter(c) ? 1 : 0;
    return n;
}

// True for an empty text as well; both callers rule that out with their own tests.
bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

// The digits of a text dealt out, one by one, to the d, m and y letters of a format.
struct DealtDigits
{
    QString day, month, year;

    // Needs at least as many digits as the format has date letters, since k is not checked;
    // callers compare the two counts first. "311224" by "dd-mm-yy" gives day "31", month "12" and
    // year "24", the "-" using up no digit.
    DealtDigits(const QString& digits, const QString& lowerFormat)
    {
        qsizetype k = 0;
        for (QChar c : lowerFormat) {
            if (QString* part = Part(c))
                part->append(digits[k++]);
        }
    }

    QString* Part(QChar letter)
    {
        switch (letter.unicode()) {
        case u'd':
            return &day;
        case u'm':
            return &month;
        case u'y':
            return &year;
        default:
            return nullptr;
        }
    }
};

bool ReadDealtPart(const QString& digits, int defaultValue, int& value)
{
    // No digits means that the format lacks this letter.
    if (digits.isEmpty()) {
        value = defaultValue;
        return true;
    }
    int32_t v = 0;
    if (!platform::TryStrToInt(digits, v))
        return false;
    value = v;
    return true;
}

// The parts of a format between characters that are neither letters nor digits, a
// part "yy" read as "yyyy".
QStringList ConvertibleParts(const QString& format)
{
    QStringList parts;
    QString part;
    // Runs one step past the end so that the last part is added too.
    for (qsizetype i = 0; i <= format.size(); ++i) {
        if (i < format.size() && (platform::IsAsciiLetter(format[i]) || IsAsciiDigit(format[i]))) {
            part += format[i];
            continue;
        }
        if (!part.isEmpty())
            parts.append(part == u"yy" ? QStringLiteral("yyyy") : part);
        part.clear();
    }
    return parts;
}

// Closes the gap a removed part leaves: "dd--yyyy" becomes "dd-yyyy", and a separator at either
// end goes. Only the first doubled pair is shortened.
QString TrimSeparator(QString format, QChar sep)
{
    format = TrimChars(format, TCharSet(QStringView(&sep, 1)));
    const QString doubled(2, sep);
    const qsizetype at = format.indexOf(doubled);
    if (at >= 0)
        format.remove(at, 1);
    return format;
}

} // namespace

void CopyCurrentFormatSettings(platform::TFormatSettings& Settings)
{
    Settings = platform::SystemFormatSettings();
}

QString DateFormatParts(const QString& Format, bool KeepYear, bool KeepMonth, bool KeepDay)
{
    // 1.
    QString format = platform::LowerCase(Format);
    // 2.
    if (!KeepDay)
        format.remove(u'd');
    if (!KeepMonth)
        format.remove(u'm');
    if (!KeepYear) {
        QString rest;
        // "yyyy" disappears as two pairs, so "yyyy-mm-dd" leaves "-mm-dd", trimmed below to
        // "mm-dd".
        for (qsizetype i = 0; i < format.size(); ++i) {
            if (format[i] == u'y')
                ++i; // the character after it goes as well
            else
                rest += format[i];
        }
        format = rest;
    }
    // 3.
    return TrimSeparator(TrimSeparator(format, u'-'), u'/');
}

bool TryStrToDateFmt(const QString& Text, const QString& Format, const TCharSet& Separators, platform::TDateTime& Date,
                     bool AllowDigitsOnly, int CenturyBase)
{
    // 1.
    Date = 0;
    if (Text.isEmpty())
        return false;
    const QString format = platform::LowerCase(Format);
    QString text = Text;
    text.remove(u' ');
    // These defaults stand for whatever the format does not name: "mm-yyyy" gives the first of the
    // month.
    int year = 1900;
    int month = 1;
    int day = 1;

    // Only letters are counted, so "31122024" fits "dd-mm-yyyy" although it has no separators.
    if (AllowDigitsOnly && !text.isEmpty() && text.size() == CountDateLetters(format) && AllDigits(text)) {
        // 2.
        const DealtDigits dealt(text, format);
        if (!ReadDealtPart(dealt.year, 1900, year) || !ReadDealtPart(dealt.month, 1, month)
            || !ReadDealtPart(dealt.day, 1, day))
            return false;
    } else {
        // 3.
        const QStringList words = SplitWords(text, Separators);
        // The format is split at a fixed set and the text at the caller's, so the two may use
        // different separators; only the number of pieces must agree.
        const QStringList parts = SplitWords(format, TCharSet(u"-./~"));
        if (words.size() != parts.size())
            return false;
        // 4.
        bool fourDigitYear = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            int* target = nullptr;
            if (parts[i].contains(u'y')) {
                target = &year;
                fourDigitYear = parts[i] == u"yyyy";
            } else if (parts[i].contains(u'm')) {
                target = &month;
            } else if (parts[i].contains(u'd')) {
                target = &day;
            } else {
                // A part without a date letter still uses up its word, which is not examined.
                continue;
            }
            int32_t value = 0;
            if (!TryStrToIntOrHex(words[i], value) || value < 0)
                return false;
            *target = value;
        }
        // 5.
        if (CenturyBase != 0 && year < 100 && fourDigitYear) {
            // Moves the year into the 100 years starting at base. With CenturyBase 50 in 2024,
            // base is 1974: 80 becomes 1980, while 30 becomes 1930, lies below base and ends as
            // 2030.
            const int base = platform::CurrentYear() - CenturyBase;
            year += base / 100 * 100;
            if (year < base)
                year += 100;
        }
    }
    // 6.
    return platform::TryEncodeDate(year, month, day, Date);
}

QString ConvertDateText(const QString& Text, const QString& FromFormat, const QString& ToFormat, bool AllowDigitsOnly,
                        bool KeepDay, bool KeepMonth, bool KeepYear, QChar DigitSeparator)
{
    if (platform::SameText(FromFormat, ToFormat))
        return Text;

    // 1.
    if (AllowDigitsOnly && FromFormat.size() == ToFormat.size()) {
        const QString from = platform::LowerCase(FromFormat);
        const QString to = platform::LowerCase(ToFormat);
        const int letters = CountDateLetters(from);
        if (letters > 0 && Text.size() == letters && AllDigits(Text)) {
            // Each letter of the target takes the next digit of its own part: "20241231" from
            // "yyyymmdd" to "ddmmyyyy" gives "31122024". Other characters of the target become
            // DigitSeparator, or drop out when it is null.
            DealtDigits dealt(Text, from);
            QString result;
            for (QChar c : to) {
                if (QString* part = dealt.Part(c)) {
                    if (!part->isEmpty()) {
                        result += part->front();
                        part->remove(0, 1);
                    }
                } else if (!DigitSeparator.isNull()) {
                    result += DigitSeparator;
                }
            }
            return result;
        }
    }

    // 2.
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text[first] == u' ')
        ++first;
    while (last > first && Text[last - 1] == u' ')
        --last;
    // From here on the trimmed text starts and ends with a digit, so separators occur only between
    // digit groups.
    if (first == last || !IsAsciiDigit(Text[first]) || !IsAsciiDigit(Text[last - 1]))
        return Text;

    // 3.
    const QStringList fromParts = ConvertibleParts(DateFormatParts(FromFormat, KeepYear, KeepMonth, KeepDay));
    // DateFormatParts takes the flags as year, month, day, the reverse of this function's order;
    // as all are bool, a swap would compile unnoticed.
    const QStringList toParts = ConvertibleParts(DateFormatParts(ToFormat, KeepYear, KeepMonth, KeepDay));

    // 4.
    std::vector<TRWord> runs;
    QStringList groups;
    for (qsizetype i = first; i < last;) {
        const bool digits = IsAsciiDigit(Text[i]);
        qsizetype j = i + 1;
        while (j < last && IsAsciiDigit(Text[j]) == digits)
            ++j;
        runs.push_back({QStringView(Text).mid(i, j - i), digits});
        if (digits)
            groups.append(runs.back().Text.toString());
        i = j;
    }
    // One group per target part is what keeps the index in step 5 within range.
    if (groups.size() != toParts.size())
        return Text;
    QStringList reordered;
    for (const QString& part : toParts) {
        // Finds where the source format had this part. From "dd-mm-yyyy" to "yyyy-mm-dd",
        // "31.12.2024" is picked in the order 2, 1, 0 and gives "2024.12.31".
        const qsizetype at = fromParts.indexOf(part);
        if (at < 0 || at >= groups.size())
            return Text;
        reordered.append(groups[at]);
    }

    // 5.
    QString result = Text.left(first);
    qsizetype group = 0;
    // Only digit runs are exchanged; the text keeps its own separators and, through the pieces
    // before first and after last, its outer spaces.
    for (const TRWord& run : runs)
        result += run.IsDigit ? QStringView(reordered[group++]) : run.Text;
    result += QStringView(Text).mid(last);
    return result;
}

} // namespace core
