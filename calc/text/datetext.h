#pragma once

// Date text of the engine: date formats reduced to the parts a field shows, and
// writing and reading dates with a format and a separator. Reading never raises: a
// text that cannot be read gives the date 0 and Error = 1.

#include "abi/formmodule.h"
#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>

namespace calc {

using interfaces::tSkladnikiDaty;
using platform::TDateTime;

// The set of date parts with the given members (rok, mies, dzien, rok2, rok1 ...).
constexpr tSkladnikiDaty DateParts(std::initializer_list<interfaces::tSkladnikDaty> members)
{
    tSkladnikiDaty set = 0;
    for (auto m : members)
        set = tSkladnikiDaty(set | (1u << m));
    return set;
}
constexpr bool HasDatePart(tSkladnikiDaty Parts, interfaces::tSkladnikDaty Member)
{
    return (Parts >> Member) & 1u;
}

// The format in lower case without the letters of the parts not shown (a two- or
// one-digit year shortens "yyyy"), and without stray separators at its ends or
// doubled inside. An empty set leaves the format unchanged.
QString DateFormatForParts(const QString& Format, QChar Separator, tSkladnikiDaty Parts);

// The date in the numeric patterns of Format ("/" standing for Separator).
QString FormatDateText(const QString& Format, QChar Separator, TDateTime Value);
// The date in the settings' field date format reduced to its date parts.
QString FormatDateForSettings(interfaces::IRObjectPolaFormul& Settings, TDateTime Value);

// Reads a date typed in the order of Format; parts the field does not show are filled
// in (day and month 1, year 1990). An empty text gives 0 without error.
TDateTime ParseDateText(const QString& Text, const QString& Format, QChar Separator, int& Error, tSkladnikiDaty Parts);
// ParseDateText with the settings' field date format, separator and date parts.
TDateTime ParseDateForSettings(interfaces::IRObjectPolaFormul& Settings, const QString& Text, int& Error);

} // namespace calc
