#include "core/text/strtodatebyformat.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/text.h"

#include <QList>

namespace core {

namespace {

struct TNumberItem
{
    int value = 0;
    int digits = 0;
};

// The digit runs of the text; every non-digit closes the current item, so two
// non-digits in a row give an empty item.
QList<TNumberItem> NumberItems(const QString& text)
{
    QList<TNumberItem> items;
    TNumberItem current;
    for (QChar c : text) {
        if (platform::IsAsciiDigit(c)) {
            // No date part needs more; a longer run only has to stay impossible.
            if (current.value < 100000000)
                current.value = current.value * 10 + (c.unicode() - u'0');
            ++current.digits;
        } else {
            items.append(current);
            current = {};
        }
    }
    items.append(current);
    return items;
}

bool IsFormatLetter(QChar c)
{
    const char16_t u = QChar::toLower(c.unicode());
    return u == u'd' || u == u'm' || u == u'y';
}

} // namespace

platform::TDateTime StrToDateByFormat(const QString& Text, const QString& Format)
{
    // 1. Number items of the text.
    const QList<TNumberItem> items = NumberItems(Text);

    // 2. Runs of the format, counted like the items; run i takes item i.
    int year = 1900;
    int month = 1;
    int day = 1;
    qsizetype index = 0;
    qsizetype runStart = 0;
    for (qsizetype pos = 0; pos <= Format.size(); ++pos) {
        if (pos < Format.size() && IsFormatLetter(Format[pos]))
            continue;
        const qsizetype runLength = pos - runStart;
        if (runLength > 0 && index < items.size()) {
            // 3. The run's letter decides the part.
            const TNumberItem& item = items[index];
            const char16_t letter = QChar::toLower(Format[runStart].unicode());
            if (letter == u'd') {
                day = item.value;
            } else if (letter == u'm') {
                month = item.value;
            } else {
                year = item.value;
                // 4. A short year under "yyyy" lands near the current year.
                if (runLength == 4 && item.digits <= 2) {
                    const int current = platform::CurrentYear();
                    year = current / 100 * 100 + item.value;
                    if (item.value > current % 1000 + 1)
                        year -= 100;
                }
            }
        }
        ++index;
        runStart = pos + 1;
    }

    // 5. Raises for an impossible date.
    return platform::EncodeDate(year, month, day);
}

} // namespace core
