/*
 * Turns dates into text and back under a format, a separator and a set of date parts. Writing cuts
 * the hidden parts out of the format before the date is formatted. Reading works the other way
 * round: it adds the hidden parts to the text, so that the runtime's date reader gets day, month
 * and year. A one-digit year skips that reader and is worked out directly.
 */
#include "calc/text/datetext.h"

#include "interfaces/enginedocument.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

namespace calc {

using interfaces::dzien;
using interfaces::mies;
using interfaces::rok;
using interfaces::rok1;
using interfaces::rok2;

namespace {

void ReplaceFirst(QString& text, QStringView what, QStringView with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with.toString());
}

// Two-digit years fall into the 100 years from 50 years before the current year, so
// that the "90" filled in for a missing year reads as 1990.
constexpr int kTwoDigitYearWindow = 50;

platform::TFormatSettings DateSettings(const QString& Format, QChar Separator)
{
    platform::TFormatSettings fs;
    fs.ShortDateFormat = Format;
    fs.DateSeparator = Separator;
    fs.TwoDigitYearCenturyWindow = kTwoDigitYearWindow;
    return fs;
}

} // namespace

QString DateFormatForParts(const QString& Format, QChar Separator, tSkladnikiDaty Parts)
{
    if (Parts == 0)
        return Format;
    // Lower case comes first because the removals below look for small letters only.
    QString format = platform::LowerCase(Format);
    if (!HasDatePart(Parts, dzien))
        format.remove(u'd');
    if (!HasDatePart(Parts, mies))
        format.remove(u'm');
    if (!HasDatePart(Parts, rok)) {
        format.replace(QStringLiteral("yy"), QString());
    } else if (HasDatePart(Parts, rok2)) {
        ReplaceFirst(format, u"yyyy", u"yy");
    } else if (HasDatePart(Parts, rok1)) {
        ReplaceFirst(format, u"yyyy", u"y");
        // A "yyyy" is already down to "y" here, so this step shortens only a format written with
        // "yy".
        ReplaceFirst(format, u"yy", u"y");
    }

    while (format.startsWith(Separator))
        format.remove(0, 1);
    const QString doubled(2, Separator);
    // A hidden middle part leaves one doubled separator ("dd-mm-yyyy" without the month gives
    // "dd--yyyy"), so one replacement is enough for a three-part format.
    ReplaceFirst(format, doubled, QString(Separator));
    while (format.endsWith(Separator))
        format.chop(1);
    return format;
}

QString FormatDateText(const QString& Format, QChar Separator, TDateTime Value)
{
    return platform::FormatDateTime(Format, Value, DateSettings(Format, Separator));
}

QString FormatDateForSettings(interfaces::IRObjectPolaFormul& Settings, TDateTime Value)
{
    const QChar separator(Settings.Get_separatorDaty());
    const QString format =
        DateFormatForParts(interfaces::SettingsFieldDateFormat(Settings), separator, Settings.Get_skladnikiDaty());
    return FormatDateText(format, separator, Value);
}

TDateTime ParseDateText(const QString& Text, const QString& Format, QChar Separator, int& Error, tSkladnikiDaty Parts)
{
    Error = 0;
    // Only the last character counts, as a year of the 1990s: "7" gives 1 January 1997.
    if (HasDatePart(Parts, rok1)) {
        if (Text.isEmpty())
            return 0;
        const QChar last = Text.back();
        if (!platform::IsAsciiDigit(last)) {
            Error = 1;
            return 0;
        }
        return platform::EncodeDate(1990 + (last.unicode() - u'0'), 1, 1);
    }

    QString text = Text;
    // Whatever stands before the first digit and after the last is cut off, so a text without
    // digits becomes empty and gives 0 without error.
    qsizetype first = 0;
    while (first < text.size() && !platform::IsAsciiDigit(text.at(first)))
        ++first;
    qsizetype end = text.size();
    while (end > first && !platform::IsAsciiDigit(text.at(end - 1)))
        --end;
    text = text.mid(first, end - first);
    for (QChar& c : text)
        if (c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'|')
            c = Separator;
    if (text.isEmpty())
        return 0;

    bool yearPresent = HasDatePart(Parts, rok);
    bool monthPresent = HasDatePart(Parts, mies);
    bool dayPresent = HasDatePart(Parts, dzien);
    // Each pass adds at most one hidden part, the year at the end, the month and day in front.
    // With "-" and only the year shown, "1999" becomes "01-1999" and then "01-01-1999". The month
    // must go in before the day, or the day would not end up first. If no part is hidden, a short
    // text goes on unchanged.
    for (qsizetype count = text.count(Separator); count < 2; ++count) {
        if (!yearPresent) {
            text += Separator;
            text += HasDatePart(Parts, rok2) ? QStringLiteral("90") : QStringLiteral("1990");
            yearPresent = true;
        } else if (!monthPresent) {
            text.prepend(QStringLiteral("01") + Separator);
            monthPresent = true;
        } else if (!dayPresent) {
            text.prepend(QStringLiteral("01") + Separator);
            dayPresent = true;
        }
    }

    TDateTime value = 0;
    if (!platform::TryStrToDate(text, value, DateSettings(Format, Separator))) {
        Error = 1;
        return 0;
    }
    return value;
}

TDateTime ParseDateForSettings(interfaces::IRObjectPolaFormul& Settings, const QString& Text, int& Error)
{
    // The format is passed unreduced because the text has its hidden parts filled in before it is
    // read.
    return ParseDateText(Text, interfaces::SettingsFieldDateFormat(Settings), QChar(Settings.Get_separatorDaty()),
                         Error, Settings.Get_skladnikiDaty());
}

} // namespace calc
